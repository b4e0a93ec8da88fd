// The page around the program: the canvas at a whole-number zoom, keys and
// pointer handed to the program, Web Audio, the stored files, the farewell.
'use strict';
var Module = (function () {
  var params = {};
  location.hash.replace(/^#/, '').split('&').forEach(function (part) {
    if (!part) return;
    var at = part.indexOf('=');
    var name = at < 0 ? part : part.slice(0, at);
    params[name] = at < 0 ? true : decodeURIComponent(part.slice(at + 1));
  });
  if (params.bare) document.documentElement.classList.add('bare');

  var canvas = document.getElementById('screen');
  var screen = canvas.getContext('2d', { alpha: false });
  var frameCanvas = document.createElement('canvas');
  frameCanvas.width = 640;
  frameCanvas.height = 400;
  var frame = frameCanvas.getContext('2d', { alpha: false });
  var zoom = 1;
  var running = false;

  var p = {
    events: [],
    wake: null,
    frame: frame,
    image: frame.createImageData(640, 400),
    script: params.keys || '',
    record: !!params.record,
    recorded: [],  // with #record: every buffer played, and when the canvas changed
    draws: [],
    shots: {},
    stored: false,
    home: '/pisko',
    firstFrameMs: -1,  // when the first whole frame was drawn, in ms from the page's start
    lastKeyAt: -1,     // for the figures: when the last key came
    lastDrawAt: -1,    // and when the canvas last changed
    audio: null,
  };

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

  p.bell = function () {
    canvas.classList.add('bell');
    setTimeout(function () { canvas.classList.remove('bell'); }, 150);
  };

  // [kind, a, b, c, ms]: what pisko_js_take_event hands the program.
  function push(kind, a, b, c) {
    if (!running) return;
    p.events.push([kind, a | 0, b | 0, c | 0, Math.floor(performance.now())]);
    if (p.wake) p.wake();
  }

  // Browsers start sound only after a key or a click on the page.
  function startSound() {
    if (!p.audio) {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        p.audio = new Context({ sampleRate: 48000, latencyHint: 'interactive' });
      } catch (e) {
        p.audio = new Context();
      }
    }
    if (p.audio.state === 'suspended') p.audio.resume();
  }

  p.play = function (samples, start) {
    var a = p.audio;
    var buffer = a.createBuffer(1, samples.length, 48000);
    var data = buffer.getChannelData(0);
    for (var i = 0; i < samples.length; ++i) data[i] = samples[i] / 32768;
    var source = a.createBufferSource();
    source.buffer = buffer;
    source.connect(a.destination);
    source.start(start / 48000);
    if (p.record) p.recorded.push({ start: start, samples: Array.from(samples) });
  };

  canvas.addEventListener('keydown', function (e) {
    p.lastKeyAt = e.timeStamp;
    startSound();
    if (!running) return;
    var held = (e.shiftKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.ctrlKey ? 4 : 0) |
               (e.getModifierState && e.getModifierState('AltGraph') ? 8 : 0);
    // Straight to the export: ccall would take the sleeping program's pause
    // for one of its own and answer with a promise.
    stringToUTF8(e.key, keyText, 64);
    stringToUTF8(e.code, keyText + 64, 64);
    var v = Module._pisko_web_key(keyText, keyText + 64, held);
    if (!v) return;
    e.preventDefault();
    if (v === 65536) push(2);
    else push(1, v);
  });

  function pointer(e) {
    var rect = canvas.getBoundingClientRect();
    var x = Math.floor((e.clientX - rect.left) * canvas.width / rect.width / zoom);
    var y = Math.floor((e.clientY - rect.top) * canvas.height / rect.height / zoom);
    x = Math.min(639, Math.max(0, x));
    y = Math.min(399, Math.max(0, y));
    var col = Math.floor(x / 8) + 1, row = Math.floor(y / 16) + 1, buttons = e.buttons & 3;
    // A move within the same cell tells the program nothing.
    if (col === last.col && row === last.row && buttons === last.buttons) return;
    last = { col: col, row: row, buttons: buttons };
    push(3, col, row, buttons);
  }
  var last = {};
  var keyText = 0;  // the program's memory for a key's two names
  canvas.addEventListener('pointermove', pointer);
  canvas.addEventListener('pointerdown', function (e) {
    startSound();
    canvas.focus({ preventScroll: true });
    e.preventDefault();
    pointer(e);
  });
  canvas.addEventListener('pointerup', pointer);
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  window.addEventListener('resize', fit);
  window.addEventListener('pagehide', function () { if (p.audio) p.audio.close(); });

  p.pointerShown = function (shown) { canvas.classList.toggle('pointer', !!shown); };

  p.scriptDone = function () { document.documentElement.dataset.script = 'done'; };
  // A scripted picture: the frame kept, and the page says it was taken.
  p.shot = function (name) {
    p.shots[name] = frameCanvas.toDataURL('image/png');
    document.documentElement.dataset.shot = name;
  };

  // The stored files: one change to the browser's storage at a time; those
  // asked for meanwhile go together in the next.
  var syncing = false, waiting = [];
  function syncWaiting() {
    syncing = true;
    var batch = waiting;
    waiting = [];
    FS.syncfs(false, function (err) {
      syncing = false;
      listFiles();
      batch.forEach(function (f) { f(!err); });
      if (waiting.length) syncWaiting();
    });
  }
  p.sync = function (done) {
    waiting.push(done);
    if (!syncing) syncWaiting();
  };

  p.storageReady = function (dir, ok) {
    p.home = dir;
    p.stored = ok;
    if (!ok) document.getElementById('hint').textContent += ' Ovaj preglednik ne cuva datoteke stranice: nestat ce kad je zatvorite.';
    listFiles();
  };

  var stored = document.getElementById('stored');
  function listFiles() {
    var names = [];
    try {
      names = FS.readdir(p.home).filter(function (n) {
        return n[0] !== '.' && FS.isFile(FS.stat(p.home + '/' + n).mode);
      }).sort();
    } catch (e) {}
    stored.textContent = '';
    names.forEach(function (n) {
      var o = document.createElement('option');
      o.textContent = n;
      stored.appendChild(o);
    });
  }

  document.getElementById('take').addEventListener('click', function () {
    var name = stored.value;
    if (!name) return;
    var bytes = FS.readFile(p.home + '/' + name);
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  });

  // A file brought in keeps its own name in the program's folder.
  function bring(files) {
    Array.prototype.forEach.call(files, function (file) {
      var name = file.name.replace(/^.*[\/\\]/, '');
      if (!name || name[0] === '.') return;
      var path = p.home + '/' + name;
      var exists = false;
      try { FS.stat(path); exists = true; } catch (e) {}
      if (exists && !confirm('Datoteka ' + name + ' vec postoji. Zamijeniti je?')) return;
      file.arrayBuffer().then(function (data) {
        FS.writeFile(path, new Uint8Array(data));
        p.sync(function () {});
      });
    });
  }
  document.getElementById('bring').addEventListener('change', function (e) {
    bring(e.target.files);
    e.target.value = '';
  });
  var page = document.getElementById('page');
  page.addEventListener('dragover', function (e) { e.preventDefault(); page.classList.add('dropping'); });
  page.addEventListener('dragleave', function () { page.classList.remove('dropping'); });
  page.addEventListener('drop', function (e) {
    e.preventDefault();
    page.classList.remove('dropping');
    bring(e.dataTransfer.files);
  });

  // The program has ended: the screen gives way to the farewell text, but
  // for a failure, whose box on the screen says what failed.
  p.leave = function (farewell, status) {
    running = false;
    canvas.hidden = status === 0;
    document.documentElement.dataset.status = status;
    document.getElementById('hint').hidden = true;
    // The bell rang while the text was written; the page shows the text alone.
    farewell = farewell.replace(/[\x00-\x09\x0b-\x1f]/g, '').trim();
    document.getElementById('farewell-text').textContent = farewell || 'Pisko je zavrsio.';
    document.getElementById('farewell').hidden = false;
    document.documentElement.dataset.left = 'yes';
    if (p.audio) setTimeout(function () { if (p.audio) p.audio.suspend(); }, 1000);
  };
  document.getElementById('again').addEventListener('click', function () {
    // Starts afresh, without the scripted session.
    location.hash = params.bare ? 'bare' : '';
    location.reload();
  });

  fit();
  if (params.autoplay) startSound();
  // Served, the page keeps its files for use without a network; opened as
  // a file (pisko.html), it needs none.
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol) && !params.nocache)
    navigator.serviceWorker.register('sw.js').catch(function () {});
  return {
    pisko: p,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    onRuntimeInitialized: function () {
      keyText = Module._malloc(128);
      running = true;
      canvas.focus({ preventScroll: true });
    },
  };
})();
