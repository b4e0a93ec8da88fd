// The screen: the 640 x 400 frame the program draws into, shown on the
// canvas at a whole-number zoom, and the cell under a point of the page.
'use strict';
function pageScreen(p, params) {
  var canvas = document.getElementById('screen');
  var screen = canvas.getContext('2d', { alpha: false });
  var frameCanvas = document.createElement('canvas');
  frameCanvas.width = 640;
  frameCanvas.height = 400;
  var frame = frameCanvas.getContext('2d', { alpha: false });
  var zoom = 1;

  p.frame = frame;
  p.image = frame.createImageData(640, 400);

  // The largest whole-number zoom of device pixels that fits the window.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    if (params.bare) {
      zoom = Math.max(1, parseInt(params.scale, 10) || 1);
    } else {
      var w = (document.documentElement.clientWidth - 16) * ratio;
      var h = (window.innerHeight - 110) * ratio;
      zoom = Math.max(1, Math.floor(Math.min(w / 640, h / 400)));
    }
    canvas.width = 640 * zoom;
    canvas.height = 400 * zoom;
    canvas.style.width = 640 * zoom / ratio + 'px';
    canvas.style.height = 400 * zoom / ratio + 'px';
    p.show(0, 0, 640, 400);
  }

  p.show = function (x, y, w, h) {
    screen.imageSmoothingEnabled = false;
    screen.drawImage(frameCanvas, x, y, w, h, x * zoom, y * zoom, w * zoom, h * zoom);
    p.lastDrawAt = performance.now();
    if (p.record) p.draws.push(p.lastDrawAt);
    if (p.firstFrameMs < 0 && w === 640 && h === 400) p.firstFrameMs = p.lastDrawAt;
  };

  // The frame's pixel under a point of the page, inside the frame.
  p.pixelAt = function (clientX, clientY) {
    var rect = canvas.getBoundingClientRect();
    var x = Math.floor((clientX - rect.left) * canvas.width / rect.width / zoom);
    var y = Math.floor((clientY - rect.top) * canvas.height / rect.height / zoom);
    return { x: Math.min(639, Math.max(0, x)), y: Math.min(399, Math.max(0, y)) };
  };

  p.bell = function () {
    canvas.classList.add('bell');
    setTimeout(function () { canvas.classList.remove('bell'); }, 150);
  };

  p.pointerShown = function (shown) { canvas.classList.toggle('pointer', !!shown); };

  // A scripted picture: the frame kept, and the page says it was taken.
  p.shot = function (name) {
    p.shots[name] = frameCanvas.toDataURL('image/png');
    document.documentElement.dataset.shot = name;
  };

  window.addEventListener('resize', fit);
  fit();
  return canvas;
}
