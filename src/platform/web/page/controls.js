// The page's own lines and controls under the screen (the hint, the files,
// what became of them): the title (on a phone, its key under the screen)
// shows them or tucks them away, and the screen takes the room they leave.
// Tucked away at the start where the pointer is a finger, so that a phone's
// screen is as large as it can be.
'use strict';
function pageControls(p) {
  var tuck = document.getElementById('tuck');
  var html = document.documentElement;
  function show(shown) {
    html.classList.toggle('tucked', !shown);
    tuck.setAttribute('aria-expanded', shown ? 'true' : 'false');
    p.fit();
  }
  p.toggleControls = function () { show(html.classList.contains('tucked')); };
  tuck.addEventListener('click', p.toggleControls);
  show(!(window.matchMedia && window.matchMedia('(pointer: coarse)').matches));
  // A line that comes or goes under the screen (a note, the hint's end)
  // changes the screen's room.
  if (window.ResizeObserver) new ResizeObserver(function () { p.fit(); }).observe(document.getElementById('page'));
}
