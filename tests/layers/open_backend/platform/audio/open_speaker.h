#pragma once
#include "devices/speaker.h"
// A backend that could be derived from: the check names it.
class OpenSpeaker : public Speaker {};
// A helper that implements no device interface may stay open.
class Helper {};
class Buffer : public Helper {};
