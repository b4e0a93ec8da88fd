// The screen: the 640 x 400 frame the program draws into, fitted to the
// viewport, and the cell under a point of the page.
//
// The canvas holds exactly the device pixels it covers, so the browser never
// scales it again. At a whole-number zoom each frame pixel is a square of
// device pixels; otherwise the frame is first blown up by the next whole
// number without smoothing and then smoothly brought down to the size shown,
// so every frame pixel keeps the same width and only its edges blend.
'use strict';
function pageScreen(p, params) {
  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var screen = canvas.getContext('2d', { alpha: false });
  function newCanvas(w, h) {
    var c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    return c;
  }
  var frameCanvas = newCanvas(640, 400);
  var frame = frameCanvas.getContext('2d', { alpha: false });
  var zoom = 1;       // device pixels a frame pixel, not always whole
  var blown = null;   // the frame blown up by a whole number, when zoom is not one
  var blownZoom = 1;

  p.frame = frame;
  // What waits until the program's first frame is drawn, so as not to hold
  // it back; run in a task of its own after the one that drew it.
  var waiting = [];
  p.whenDrawn = function (job) {
    if (p.firstFrameMs >= 0) job();
    else waiting.push(job);
  };
  p.keysBox = null;  // the on-screen keys, which the screen makes room for

  // Where the keys go (under the screen or beside it) and how much room
  // they take there, in CSS pixels. Their grid's rows (under) and columns
  // (beside) are of fixed sizes, so each place is measured once: moving
  // them to measure would lay the page out anew at every fit.
  var keysSize = {};
  function keysRoom(place) {
    if (!p.keysBox || p.keysBox.hidden) return { w: 0, h: 0 };
    if (!keysSize[place]) {
      stage.dataset.keys = place;
      var r = p.keysBox.getBoundingClientRect();
      keysSize[place] = { w: r.width, h: r.height };
    }
    var size = keysSize[place], gap = 6;
    return place === 'under' ? { w: 0, h: size.h + gap } : { w: size.w + gap, h: 0 };
  }

  // The room the page has now: the visual viewport where the browser tells
  // it, which shrinks when a phone's keyboard opens, less what the page
  // shows under the screen.
  var page = document.getElementById('page');
  function room() {
    var v = window.visualViewport;
    var w = document.documentElement.clientWidth;
    // Times its scale: a pinch's zoom is no change of room.
    var h = v ? v.height * v.scale : window.innerHeight;
    var below = page.getBoundingClientRect().bottom - stage.getBoundingClientRect().bottom;
    return { w: v ? Math.min(w, v.width * v.scale) : w, h: h - below };
  }

  var lastFit = '';
  function fit() {
    if (p.settingUp) return;
    var ratio = window.devicePixelRatio || 1;
    var width, height, left = 0;
    if (params.bare) {
      zoom = Math.max(1, parseInt(params.scale, 10) || 1);
      width = 640 * zoom;
      height = 400 * zoom;
    } else {
      var r = room();
      var best = null;
      ['under', 'beside'].forEach(function (place) {
        var k = keysRoom(place);
        var z = Math.min((r.w - k.w) * ratio / 640, (r.h - k.h) * ratio / 400);
        if (!best || z > best.z) best = { place: place, z: z };
      });
      // Whole device pixels, the frame's shape kept.
      width = Math.max(64, Math.floor(640 * best.z));
      height = Math.round(width * 400 / 640);
      zoom = width / 640;
      // Centred on a whole device pixel, so the picture is not moved by a
      // fraction of one and blurred.
      var used = width / ratio + (best.place === 'beside' ? keysRoom('beside').w : 0);
      left = Math.max(0, Math.round((r.w - used) / 2 * ratio) / ratio);
      if (p.keysBox && !p.keysBox.hidden) stage.dataset.keys = best.place;
    }
    // A pinch's zoom, or a resize that changes nothing here, redraws nothing.
    var fitted = [width, height, left, ratio].join();
    if (fitted === lastFit) return;
    lastFit = fitted;
    canvas.style.marginLeft = left + 'px';
    canvas.width = width;
    canvas.height = height;
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = height / ratio + 'px';
    if (zoom === Math.floor(zoom)) {
      blown = null;
    } else {
      blownZoom = Math.ceil(zoom);
      blown = newCanvas(640 * blownZoom, 400 * blownZoom);
    }
    // Before the program's first frame there is nothing to show.
    if (p.firstFrameMs >= 0) paint(0, 0, 640, 400);
  }

  function paint(x, y, w, h) {
    if (!blown) {
      screen.imageSmoothingEnabled = false;
      screen.drawImage(frameCanvas, x, y, w, h, x * zoom, y * zoom, w * zoom, h * zoom);
    } else {
      var b = blown.getContext('2d', { alpha: false });
      b.imageSmoothingEnabled = false;
      b.drawImage(frameCanvas, x, y, w, h, x * blownZoom, y * blownZoom, w * blownZoom, h * blownZoom);
      // The smooth step is taken over the whole picture, so no edge of a
      // part drawn alone shows.
      screen.imageSmoothingEnabled = true;
      screen.imageSmoothingQuality = 'low';
      screen.drawImage(blown, 0, 0, canvas.width, canvas.height);
    }
  }

  // What the program drew, shown. (A refit shows the same picture again,
  // which is no frame of the program's.)
  p.show = function (x, y, w, h) {
    paint(x, y, w, h);
    p.lastDrawAt = performance.now();
    if (p.record) p.draws.push(p.lastDrawAt);
    if (p.firstFrameMs < 0 && w === 640 && h === 400) {
      p.firstFrameMs = p.lastDrawAt;
      document.documentElement.classList.add('drawn');
      setTimeout(function () { waiting.splice(0).forEach(function (job) { job(); }); }, 0);
    }
  };

  // What the program draws is shown when the tone keyed with it is heard:
  // the program runs ahead of its sound, so a change drawn before its time
  // waits, copied, in order, with all drawn after it. Should the audio clock
  // stop (the page hidden), it waits no longer than it meant to, and half a
  // second more. Less than a render quantum early is in time: another timer
  // for it would come late on a busy page.
  var SOON = 0.003, showAt = -1, held = [], shownAlready = [], holding = null;
  p.showWhenHeard = function (seconds) { showAt = seconds; };
  function heardIn(at) {
    var heard = at < 0 ? -1 : p.heardTime();
    return heard < 0 ? 0 : at - heard;
  }
  p.draw = function (heap, pixels, x, y, w, h) {
    var width = frameCanvas.width;
    var early = heardIn(showAt);
    if (!held.length && early <= SOON) {
      var whole = new ImageData(new Uint8ClampedArray(heap.buffer, pixels, width * frameCanvas.height * 4), width,
                                frameCanvas.height);
      frame.putImageData(whole, 0, 0, x, y, w, h);
      p.show(x, y, w, h);
      return;
    }
    var part = new ImageData(w, h);
    for (var row = 0; row < h; ++row) {
      var from = pixels + ((y + row) * width + x) * 4;
      part.data.set(heap.subarray(from, from + w * 4), row * w * 4);
    }
    held.push({ part: part, x: x, y: y, at: showAt, latest: performance.now() + Math.max(early, 0) * 1000 + 500 });
    if (!holding) showHeld();
  };
  function showHeld() {
    holding = null;
    while (held.length) {
      var d = held[0], early = heardIn(d.at), now = performance.now();
      if (early > SOON && now < d.latest) {
        holding = setTimeout(showHeld, Math.min(early * 1000, d.latest - now));
        return;
      }
      held.shift();
      frame.putImageData(d.part, d.x, d.y);
      p.show(d.x, d.y, d.part.width, d.part.height);
    }
    shownAlready.splice(0).forEach(function (f) { f(); });
  }
  // Runs f once everything drawn so far is shown.
  p.whenShown = function (f) {
    if (held.length) shownAlready.push(f);
    else f();
  };

  // The frame's pixel under a point of the page, inside the frame.
  p.pixelAt = function (clientX, clientY) {
    var rect = canvas.getBoundingClientRect();
    var x = Math.floor((clientX - rect.left) * 640 / rect.width);
    var y = Math.floor((clientY - rect.top) * 400 / rect.height);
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

  p.fit = fit;
  window.addEventListener('resize', fit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);
  // A change of the device pixel ratio (a browser's zoom, another monitor)
  // fires no resize everywhere.
  (function watchRatio() {
    if (!window.matchMedia) return;
    var q = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    var again = function () { fit(); watchRatio(); };
    if (q.addEventListener) q.addEventListener('change', again, { once: true });
  })();
  fit();
  return canvas;
}
