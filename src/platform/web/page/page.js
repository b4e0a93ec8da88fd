// The page around the program: its address's settings, the object through
// which the program's side (pisko_library.js) reaches each job of the page
// (screen.js, input.js, softkeys.js, reader.js, sound.js, storage.js,
// controls.js), and the farewell.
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

  var p = {
    running: false,
    settingUp: true,  // while the jobs below build the page: no fitting yet
    wake: null,  // while the program sleeps: wakes it
    keyText: 0,  // the program's memory for a key's two names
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
    acted: false,  // the user has typed or clicked on the page
  };

  var canvas = pageScreen(p, params);
  pageSound(p);
  pageInput(p, canvas);
  pageSoftKeys(p, canvas);
  pageReader(p, canvas);
  pageControls(p);
  pageStorage(p);
  // The screen fitted once the page is whole: one layout, not one a job.
  p.settingUp = false;
  p.fit();

  p.scriptDone = function () { document.documentElement.dataset.script = 'done'; };

  // The program has ended: the screen gives way to the farewell text, but
  // for a failure, whose box on the screen says what failed.
  p.leave = function (farewell, status) {
    p.running = false;
    canvas.hidden = p.readerCopy.hidden = status === 0;
    // Nothing left to type to: no keys, and the phone's keyboard goes down.
    p.keysBox.hidden = true;
    document.getElementById('typing').blur();
    document.documentElement.dataset.status = status;
    document.getElementById('hint').hidden = true;
    // The farewell's lines, as every face shows them (none after Kraj).
    document.getElementById('farewell-text').textContent = farewell.replace(/\n+$/, '');
    document.getElementById('farewell').hidden = false;
    document.documentElement.dataset.left = 'yes';
    if (p.audio) setTimeout(function () { if (p.audio) p.audio.suspend(); }, 1000);
  };
  document.getElementById('again').addEventListener('click', function () {
    // Starts afresh, without the scripted session.
    location.hash = params.bare ? 'bare' : '';
    location.reload();
  });

  // Opened from a file, the page cannot load pisko.wasm beside it (a browser
  // refuses a file page's requests, and the program's own failure is not
  // told to the page): the page tries the same request, and where it is
  // refused says so and names the page that opens alone.
  function cannotLoad() {
    canvas.hidden = true;
    document.documentElement.classList.add('drawn');
    document.getElementById('files').hidden = true;
    var hint = document.getElementById('hint');
    var link = document.createElement('a');
    link.href = 'pisko.html';
    link.textContent = 'pisko.html';
    hint.textContent = 'Otvorena kao datoteka, ova stranica ne moze ucitati program (pisko.wasm). Otvorite ';
    hint.append(link, ' iz iste mape (u njoj je sve) ili mapu posluzite web-posluziteljem.');
    document.documentElement.dataset.status = 'cannot-load';
  }
  if (location.protocol === 'file:') {
    document.addEventListener('DOMContentLoaded', function () {
      if (document.querySelector('script[src="pisko.js"]')) fetch('pisko.wasm').catch(cannotLoad);
    });
  }

  // Closing or reloading the tab would lose what is typed or changed and
  // not saved: then, and only then, the browser asks first.
  window.addEventListener('beforeunload', function (e) {
    if (!p.running || !Module._pisko_web_work_unsaved()) return;
    e.preventDefault();
    e.returnValue = '';
  });
  ['keydown', 'pointerdown'].forEach(function (name) {
    document.addEventListener(name, function () { p.acted = true; }, true);
  });

  if (params.autoplay) p.startSound();
  // Served, the page keeps its files for use without a network; opened as
  // a file (pisko.html), it needs none. A new build, once its service worker
  // holds all of it, is taken by a page that has just started and not yet
  // been touched: it loads again, from the new build alone.
  var workers = 'serviceWorker' in navigator && /^https?:$/.test(location.protocol) && !params.nocache ?
      navigator.serviceWorker : null;
  var taking = false;
  function takeNewBuild(registration) {
    var waiting = registration.waiting;
    if (!waiting || !workers.controller || p.acted || !p.running) return;
    taking = true;
    waiting.postMessage('take-over');
  }
  // The worker's news is not listened to while the user is on another
  // page: a browser takes a page that runs script then out of its
  // back/forward cache. Back, the page looks for a new build itself.
  var heeded = [];
  function heed(target, type, listener) {
    heeded.push([target, type, listener]);
    target.addEventListener(type, listener);
  }
  window.addEventListener('pagehide', function () {
    heeded.forEach(function (h) { h[0].removeEventListener(h[1], h[2]); });
  });
  window.addEventListener('pageshow', function (e) {
    if (!e.persisted) return;
    heeded.forEach(function (h) { h[0].addEventListener(h[1], h[2]); });
    if (p.newBuild) p.newBuild();
  });
  // Registered once the program has shown its first frame: on a first
  // visit the worker fetches the whole build, which would hold that back.
  if (workers) p.whenDrawn(function () {
    workers.register('sw.js').then(function (registration) {
      heed(registration, 'updatefound', function () {
        var installing = registration.installing;
        heed(installing, 'statechange', function () {
          if (installing.state === 'installed') takeNewBuild(registration);
        });
      });
      p.newBuild = function () { takeNewBuild(registration); };
      p.newBuild();
      // Whether the site has a new build: asked at every start (offline
      // the question fails, and the build at hand goes on).
      registration.update().catch(function () {});
    }, function () {});
  });
  if (workers) heed(workers, 'controllerchange', function () { if (taking) location.reload(); });
  return {
    pisko: p,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    // The program's code as early.js compiled it, where the page is served
    // beside pisko.wasm; pisko.html holds its code and loads it itself.
    instantiateWasm: typeof piskoCompiled === 'undefined' ? undefined : function (imports, receive) {
      piskoCompiled.then(function (code) { return WebAssembly.instantiate(code, imports); }).then(function (instance) {
        receive(instance);
      }, function (e) { console.error('pisko.wasm: ' + e); });
      return {};
    },
    onRuntimeInitialized: function () {
      p.keyText = Module._malloc(128);
      p.running = true;
      canvas.focus({ preventScroll: true });
      if (p.newBuild) p.newBuild();
    },
  };
})();
