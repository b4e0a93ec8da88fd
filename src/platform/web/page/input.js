// Keys and the pointer: each turned into an event for the program's one
// input queue, with nothing kept or dropped here.
'use strict';
function pageInput(p, canvas) {
  // [kind, a, b, c, ms]: what pisko_js_take_event hands the program.
  function push(kind, a, b, c) {
    if (!p.running) return;
    p.events.push([kind, a | 0, b | 0, c | 0, Math.floor(performance.now())]);
    if (p.wake) p.wake();
  }

  canvas.addEventListener('keydown', function (e) {
    p.lastKeyAt = e.timeStamp;
    p.startSound();
    if (!p.running) return;
    var held = (e.shiftKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.ctrlKey ? 4 : 0) |
               (e.getModifierState && e.getModifierState('AltGraph') ? 8 : 0);
    // Straight to the export: ccall would take the sleeping program's pause
    // for one of its own and answer with a promise.
    stringToUTF8(e.key, p.keyText, 64);
    stringToUTF8(e.code, p.keyText + 64, 64);
    var v = Module._pisko_web_key(p.keyText, p.keyText + 64, held);
    if (!v) return;
    e.preventDefault();
    if (v === 65536) push(2);
    else push(1, v);
  });

  var last = {};
  function pointer(e) {
    var at = p.pixelAt(e.clientX, e.clientY);
    var col = Math.floor(at.x / 8) + 1, row = Math.floor(at.y / 16) + 1, buttons = e.buttons & 3;
    // A move within the same cell tells the program nothing.
    if (col === last.col && row === last.row && buttons === last.buttons) return;
    last = { col: col, row: row, buttons: buttons };
    push(3, col, row, buttons);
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
