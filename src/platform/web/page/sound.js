// The sound: one Web Audio context, started by the first key or click (the
// browser allows no sooner), into which the program schedules its samples.
'use strict';
function pageSound(p) {
  p.startSound = function () {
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
  };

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

  window.addEventListener('pagehide', function () { if (p.audio) p.audio.close(); });
}
