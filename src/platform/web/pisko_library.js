// The page's side of the browser face: the canvas, the events, Web Audio and
// the browser's storage. The program calls these through web_js.h; the page
// (input.js) hands it keys and the pointer through its exports.
mergeInto(LibraryManager.library, {
  // A changed rectangle of the 640 x 400 frame (R, G, B, A bytes, as the
  // canvas takes them), for the screen canvas.
  pisko_js_draw: function (pixels, x, y, w, h) {
    Module.pisko.draw(HEAPU8, pixels, x, y, w, h);
  },

  pisko_js_show_when_heard: function (seconds) {
    Module.pisko.showWhenHeard(seconds);
  },

  pisko_js_pointer_shown: function (shown) {
    Module.pisko.pointerShown(shown);
  },

  pisko_js_bell: function () {
    Module.pisko.bell();
  },

  // The text of a row (1-25) of the screen, as UTF-8, when it changed.
  pisko_js_row: function (row, text) {
    Module.pisko.rowChanged(row, UTF8ToString(text));
  },

  // Sleeps until the page hands the program an event, or ms have passed
  // (ms < 0: no limit). No timer runs while it waits without a limit: the
  // page sleeps.
  pisko_js_wait: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      var p = Module.pisko;
      p.pausing();
      var timer = null;
      p.wake = function () {
        p.wake = null;
        if (timer !== null) clearTimeout(timer);
        p.resuming();
        wakeUp(0);
      };
      var due = performance.now() + ms;
      if (ms >= 0) timer = setTimeout(function () {
        p.noteLate(performance.now() - due);
        if (p.wake) p.wake();
      }, ms);
    });
  },

  // Sleeps ms on the page's clock.
  pisko_js_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      var p = Module.pisko, due = performance.now() + ms;
      p.pausing();
      setTimeout(function () {
        p.noteLate(performance.now() - due);
        p.resuming();
        wakeUp(0);
      }, ms);
    });
  },

  // How late the page's timers have come, or how long the program has run
  // between two waits, at worst of late (fading), in seconds.
  pisko_js_late_time: function () {
    return Module.pisko.lateness() / 1000;
  },

  // The audio clock in seconds (the frame being rendered), or -1 while the
  // browser keeps the sound off (before the first key or click).
  pisko_js_audio_time: function () {
    var a = Module.pisko.audio;
    if (!a || a.state !== 'running') return -1;
    return a.currentTime;
  },

  // Plays count 16-bit samples from frame start on, at the program's rate.
  pisko_js_audio_play: function (samples, count, start) {
    Module.pisko.play(HEAP16.subarray(samples >> 1, (samples >> 1) + count), start);
  },

  // The scripted session from the page's address, as UTF-8 into buf.
  pisko_js_script: function (buf, size) {
    return stringToUTF8(Module.pisko.script || '', buf, size);
  },

  pisko_js_sound_pending: function () {
    return Module.pisko.soundPending() ? 1 : 0;
  },

  // The script's end and its pictures come once what it drew is shown.
  pisko_js_script_done: function () {
    var p = Module.pisko;
    p.whenShown(function () { p.scriptDone(); });
  },

  pisko_js_shot: function (name) {
    var p = Module.pisko, shot = UTF8ToString(name);
    p.whenShown(function () { p.shot(shot); });
  },

  // Opens the browser's storage and brings every kept file into the
  // program's drive; path is the program's folder. 0 when the storage is there, else the
  // files live only as long as the page.
  pisko_js_open_storage: function (path) {
    var dir = UTF8ToString(path);
    return Asyncify.handleSleep(function (wakeUp) {
      Module.pisko.pausing();
      Module.pisko.openStorage(dir, function (ok) { wakeUp(ok ? 0 : 1); });
    });
  },

  // Stores the file at path (absolute), size bytes with its mode bits, and
  // nothing else; 0 once it is in the storage.
  pisko_js_store_file: function (path, bytes, size, mode) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.pisko.pausing();
      Module.pisko.storeFile(UTF8ToString(path), HEAPU8.slice(bytes, bytes + size), mode >>> 0,
                             function (ok) { wakeUp(ok ? 0 : 1); });
    });
  },

  // Brings into memory what other tabs of the site have stored since.
  pisko_js_refresh_storage: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.pisko.pausing();
      Module.pisko.refreshStorage(function () { wakeUp(0); });
    });
  },

  pisko_js_leave: function (farewell, status) {
    var p = Module.pisko, words = UTF8ToString(farewell);
    p.whenShown(function () { p.leave(words, status); });
  },
});
