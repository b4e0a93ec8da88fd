// Keys and the pointer, each handed to the program as it comes (the
// program's pisko_web_key and pisko_web_pointer), with nothing kept, dropped
// or numbered here: what they mean and what a PC keeps of them is the program's.
'use strict';
function pageInput(p, canvas) {
  // Something came: a program asleep until then looks at it.
  function woke() {
    if (p.wake) p.wake();
  }

  canvas.addEventListener('keydown', function (e) {
    p.lastKeyAt = e.timeStamp;
    p.startSound();
    if (!p.running) return;
    var altGraph = !!(e.getModifierState && e.getModifierState('AltGraph'));
    // Straight to the export: ccall would take the sleeping program's pause
    // for one of its own and answer with a promise.
    stringToUTF8(e.key, p.keyText, 64);
    stringToUTF8(e.code, p.keyText + 64, 64);
    if (!Module._pisko_web_key(p.keyText, p.keyText + 64, e.shiftKey, e.altKey, e.ctrlKey, altGraph)) return;
    e.preventDefault();
    woke();
  });

  function pointer(e) {
    if (!p.running) return;
    var at = p.pixelAt(e.clientX, e.clientY);
    Module._pisko_web_pointer(at.x, at.y, e.buttons);
    woke();
  }
  canvas.addEventListener('pointermove', pointer);
  canvas.addEventListener('pointerdown', function (e) {
    p.startSound();
    canvas.focus({ preventScroll: true });
    e.preventDefault();
    pointer(e);
  });
  canvas.addEventListener('pointerup', pointer);
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
}
