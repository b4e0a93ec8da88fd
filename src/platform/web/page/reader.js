// The screen for a screen reader: the canvas is a picture to it, so the page
// keeps a copy of the 25 rows' text, out of sight, in step with the screen,
// and says the rows that changed (the status line, a box's text) politely,
// once the screen has settled.
'use strict';
function pageReader(p, canvas) {
  var copy = document.createElement('div');
  copy.id = 'reader';
  copy.className = 'unseen';
  copy.setAttribute('role', 'document');
  copy.setAttribute('aria-label', 'Tekst zaslona');
  var rows = [];
  for (var i = 0; i < 25; ++i) rows.push(copy.appendChild(document.createElement('div')));
  var said = document.createElement('div');
  said.id = 'said';
  said.className = 'unseen';
  said.setAttribute('aria-live', 'polite');
  said.setAttribute('aria-atomic', 'true');
  canvas.setAttribute('role', 'img');
  canvas.setAttribute('aria-describedby', said.id);
  canvas.parentNode.insertBefore(copy, canvas.nextSibling);
  canvas.parentNode.insertBefore(said, copy.nextSibling);

  var SETTLE_MS = 250;  // a burst of drawing is said once, when it has ended
  var changed = {}, timer = null, due = 0;
  // A row as it is said: its words, without the frames, shades and shadows
  // (box drawing and block characters), which a screen reader would spell out.
  function words(text) {
    return text.replace(/[\u2500-\u259f]/g, ' ').replace(/\s+/g, ' ').trim();
  }
  function say() {
    // A row that changed since the timer was set puts the saying off.
    var left = due - performance.now();
    if (left > 0) {
      timer = setTimeout(say, left);
      return;
    }
    timer = null;
    var lines = [];
    // Row 1, the menu bar, changes only its colours.
    for (var row = 2; row <= 25; ++row) {
      var line = changed[row] ? words(rows[row - 1].textContent) : '';
      if (line) lines.push(line);
    }
    changed = {};
    if (lines.length) said.textContent = lines.join('\n');
  }
  p.rowChanged = function (row, text) {
    rows[row - 1].textContent = text.replace(/\s+$/, '');
    changed[row] = true;
    // One timer a burst, not one a row: a frame changes up to 25 rows.
    due = performance.now() + SETTLE_MS;
    if (timer === null) timer = setTimeout(say, SETTLE_MS);
  };
  p.readerCopy = copy;
}
