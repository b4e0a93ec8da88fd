/*
 * An empty polymorphic base that OpenSpeaker derives from.
 */
#pragma once
class Speaker {
public:
    /* Virtual so deletion through a Speaker pointer runs the derived destructor. */
    virtual ~Speaker() = default;
};
