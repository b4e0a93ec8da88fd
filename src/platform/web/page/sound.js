// The sound: one Web Audio context, started by the first key or click (the
// browser allows no sooner), into which the program schedules its samples.
'use strict';
function pageSound(p) {
  var Context = window.AudioContext || window.webkitAudioContext;
  // Where the browser gives no sound, the hint says so instead of how to
  // start it; should the sound come after all, the hint is as it was.
  var NO_SOUND = 'Ovaj preglednik ne daje zvuk: Pisko radi bez zvuka.', howToStart = null;
  function sayNoSound() {
    var hint = document.getElementById('hint');
    if (howToStart !== null) return;
    howToStart = (hint.textContent.match(/^[^.]*\./) || [''])[0];
    hint.textContent = NO_SOUND + hint.textContent.slice(howToStart.length);
  }
  function unsayNoSound() {
    var hint = document.getElementById('hint');
    if (howToStart === null) return;
    hint.textContent = hint.textContent.replace(NO_SOUND, howToStart);
    howToStart = null;
  }
  if (!Context) sayNoSound();
  // A browser may keep the context from running for ever (Firefox with no
  // sound server): told once the sound is asked for and still has not come.
  var SOUND_PATIENCE_MS = 4000, asked = false;

  p.startSound = function () {
    if (!p.audio) {
      if (!Context) return;
      try {
        p.audio = new Context({ sampleRate: PISKO_SAMPLE_RATE, latencyHint: 'interactive' });
      } catch (e) {
        try {
          p.audio = new Context();
        } catch (e2) {
          Context = null;
          sayNoSound();
          return;
        }
      }
    }
    if (p.audio.state === 'suspended') p.audio.resume();
    if (!asked) {
      asked = true;
      p.audio.addEventListener('statechange', function () {
        lag = -1;  // a stream started anew may lag otherwise
        if (p.audio.state === 'running') unsayNoSound();
      });
      setTimeout(function () { if (p.audio.state !== 'running') sayNoSound(); }, SOUND_PATIENCE_MS);
    }
  };

  // The sound was asked for and has neither begun to play nor been given up.
  p.soundPending = function () {
    return asked && !!p.audio && p.audio.state !== 'running' && howToStart === null;
  };

  // How late the page is woken, at worst of late: timers that come late, and
  // the longest the program has run without waiting (a browser that runs
  // its first drawing slowly). The program keeps that much more sound
  // queued; what was seen halves every 3 s.
  var late = 0, lateAt = 0, resumedAt = -1;
  p.lateness = function () {
    var now = performance.now();
    late *= Math.pow(0.5, (now - lateAt) / 3000);
    lateAt = now;
    return late;
  };
  p.noteLate = function (ms) { late = Math.max(p.lateness(), Math.min(ms, 350)); };
  // Called as the program waits and as it goes on after a wait (not after
  // the storage's, whose time is the storage's).
  p.pausing = function () {
    if (resumedAt >= 0) p.noteLate(performance.now() - resumedAt);
    resumedAt = -1;
  };
  p.resuming = function () { resumedAt = performance.now(); };

  // The time of the audio clock that is heard now, in seconds, or -1 while
  // there is no sound: behind the clock by what the output takes to reach
  // the speakers, by the output's own timestamp. That lag is asked for until
  // the browser knows it, and then kept while the sound runs: Firefox asks
  // its sound server for it each time, on the page's thread, and at times
  // that question never comes back, which hangs the page.
  var lag = -1;
  // Firefox's output stamp, moved on to now, is its audio clock itself (it
  // dates the stamp back by the latency it takes off the time), and its
  // first answer on that latency can hold the page for good when it comes
  // while the audio stream is starting: there the clock is taken as heard.
  var clockIsHeard = / Firefox\//.test(navigator.userAgent);
  function outputLag(a) {
    if (clockIsHeard) return 0;
    if (!a.getOutputTimestamp) return a.outputLatency || 0;
    var t = a.getOutputTimestamp();
    if (!t.contextTime) return -1;
    // The time heard at the stamp, moved on to now; WebKitGTK stamps on
    // another clock than the page's (a second and more off), and then the
    // stamp's time alone is the nearest.
    var since = (performance.now() - t.performanceTime) / 1000;
    if (!(since >= 0 && since < 0.5)) since = 0;
    return Math.max(0, a.currentTime - t.contextTime - since);
  }
  p.heardTime = function () {
    var a = p.audio;
    if (!a || a.state !== 'running') return -1;
    if (lag < 0) lag = outputLag(a);
    return a.currentTime - Math.max(lag, 0);
  };

  p.play = function (samples, start) {
    var a = p.audio;
    var buffer = a.createBuffer(1, samples.length, PISKO_SAMPLE_RATE);
    var data = buffer.getChannelData(0);
    for (var i = 0; i < samples.length; ++i) data[i] = samples[i] / 32768;
    var source = a.createBufferSource();
    source.buffer = buffer;
    source.connect(a.destination);
    source.start(start / PISKO_SAMPLE_RATE);
    if (p.record) p.recorded.push({ start: start, samples: Array.from(samples) });
  };

  // A page left for another may come back from the browser's back/forward
  // cache: its sound is paused while it is away, not closed, and goes on
  // where it was when it is shown again.
  window.addEventListener('pagehide', function () { if (p.audio) p.audio.suspend(); });
  window.addEventListener('pageshow', function () { if (p.audio && p.running) p.audio.resume(); });
}
