// Keys, the pointer and touch, each handed to the program as it comes (the
// program's pisko_web_key and pisko_web_pointer), with nothing kept, dropped
// or numbered here: what they mean and what a PC keeps of them is the program's.
'use strict';
function pageInput(p, canvas) {
  // Something came: a program asleep until then looks at it.
  function woke() {
    if (p.wake) p.wake();
  }

  // The one way in for every key, whoever types it (the keyboard, the phone's
  // keyboard, the keys under the screen): the key's name as a KeyboardEvent
  // gives it, its physical key ('' where none is known), and what is held
  // ({shift, alt, ctrl, altGraph}). True when the key is the program's; else
  // the browser may keep it. An Alt pressed once under the screen goes with
  // the next key the program takes.
  p.altOnce = false;
  p.onAltOnce = function () {};
  p.key = function (key, code, held) {
    p.startSound();
    if (!p.running) return false;
    var alt = !!held.alt || p.altOnce;
    // Straight to the export: ccall would take the sleeping program's pause
    // for one of its own and answer with a promise.
    stringToUTF8(key, p.keyText, 64);
    stringToUTF8(code, p.keyText + 64, 64);
    if (!Module._pisko_web_key(p.keyText, p.keyText + 64, !!held.shift, alt, !!held.ctrl, !!held.altGraph)) return false;
    if (p.altOnce) {
      p.altOnce = false;
      p.onAltOnce(false);
    }
    woke();
    return true;
  };

  // Keys typed where the element has the focus.
  p.takeKeys = function (element) {
    element.addEventListener('keydown', function (e) {
      p.lastKeyAt = e.timeStamp;
      var held = { shift: e.shiftKey, alt: e.altKey, ctrl: e.ctrlKey,
                   altGraph: !!(e.getModifierState && e.getModifierState('AltGraph')) };
      if (p.key(e.key, e.code, held)) e.preventDefault();
    });
  };
  p.takeKeys(canvas);

  function report(at, buttons) {
    if (!p.running) return;
    Module._pisko_web_pointer(at.x, at.y, buttons);
    woke();
  }
  function at(e) { return p.pixelAt(e.clientX, e.clientY); }

  // A finger: a drag moves the pointer with no button held; a tap, a touch
  // that stays near where it began, is a click there: pressed and released
  // when the finger lifts, as a hand at a mouse would.
  var TAP_SLOP = 10;  // CSS pixels a finger may wander and still tap
  var touch = null;
  function touchDown(e) {
    touch = { id: e.pointerId, x: e.clientX, y: e.clientY, at: at(e), dragged: false };
    report(touch.at, 0);
  }
  function touchMove(e) {
    if (!touch || e.pointerId !== touch.id) return;
    if (Math.abs(e.clientX - touch.x) > TAP_SLOP || Math.abs(e.clientY - touch.y) > TAP_SLOP) touch.dragged = true;
    if (touch.dragged) report(at(e), 0);
  }
  function touchUp(e, cancelled) {
    if (!touch || e.pointerId !== touch.id) return;
    var t = touch;
    touch = null;
    if (t.dragged || cancelled) return;
    // Where the finger lifts: some browsers raise their keyboard for a
    // field focused then and not when it touched down.
    p.touched();
    report(t.at, 1);
    report(t.at, 0);
  }

  // The mouse (and a pen): the pointer and its buttons as they are.
  var isTouch = function (e) { return e.pointerType === 'touch'; };
  canvas.addEventListener('pointerdown', function (e) {
    p.startSound();
    e.preventDefault();
    if (!isTouch(e)) {
      canvas.focus({ preventScroll: true });
      report(at(e), e.buttons);
    } else if (e.isPrimary) {
      touchDown(e);
    }
  });
  canvas.addEventListener('pointermove', function (e) {
    if (isTouch(e)) touchMove(e);
    else report(at(e), e.buttons);
  });
  canvas.addEventListener('pointerup', function (e) {
    if (isTouch(e)) touchUp(e, false);
    else report(at(e), e.buttons);
  });
  canvas.addEventListener('pointercancel', function (e) { if (isTouch(e)) touchUp(e, true); });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  // What a tap means besides (the phone's keyboard rising: softkeys.js).
  p.touched = function () { canvas.focus({ preventScroll: true }); };
}
