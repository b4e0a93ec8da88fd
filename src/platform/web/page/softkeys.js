// What a phone lacks: its own keyboard reaches the program through a hidden
// text field that a tap on the screen focuses, and the PC keys it has not
// (Esc, Tab, Alt, the arrows, Ctrl-C) are buttons under or beside the
// screen, with one that shows the page's own lines. Every key goes in by
// p.key, as the keyboard's do.
'use strict';
function pageSoftKeys(p, canvas) {
  var stage = document.getElementById('stage');

  // The field the phone's keyboard types into: no correction, capitals or
  // suggestions, and what it holds is handed on at once and emptied.
  var field = document.createElement('input');
  field.id = 'typing';
  field.type = 'text';
  field.setAttribute('autocomplete', 'off');
  field.setAttribute('autocorrect', 'off');
  field.setAttribute('autocapitalize', 'off');
  field.setAttribute('spellcheck', 'false');
  field.setAttribute('enterkeyhint', 'enter');
  field.setAttribute('aria-label', 'Tipkanje u Pisko');
  stage.insertBefore(field, stage.firstChild);
  p.takeKeys(field);

  // The field's characters so far, each with whether the program took it.
  // A keyboard that composes (most phones' do, a word at a time) changes the
  // text under way: each change goes in as the Backspaces and letters that
  // turn what the program has into what the field holds, so letters reach it
  // as they are typed, and a character it never took is never taken back.
  var had = [];
  function handOn() {
    var now = Array.from(field.value), same = 0;
    while (same < had.length && same < now.length && had[same].c === now[same]) ++same;
    for (var i = had.length - 1; i >= same; --i)
      if (had[i].took) p.key('Backspace', 'Backspace', {});
    had = had.slice(0, same).concat(now.slice(same).map(function (c) { return { c: c, took: p.key(c, '', {}) }; }));
  }
  var composing = false;
  function empty() {
    if (composing) return;  // emptied under way, the composition would break
    field.value = '';
    had = [];
  }
  field.addEventListener('compositionstart', function () { composing = true; });
  field.addEventListener('compositionend', function () {
    composing = false;
    handOn();
    empty();
  });
  field.addEventListener('input', function () {
    handOn();
    empty();
  });
  // A Backspace with nothing in the field to take changes nothing, so no
  // input event would tell of it.
  field.addEventListener('beforeinput', function (e) {
    if (e.inputType === 'deleteContentBackward' && field.value === '') {
      e.preventDefault();
      p.key('Backspace', 'Backspace', {});
    }
  });

  // The phone's keyboard is up while the field has the focus; the keyboard
  // button lowers it, and then taps leave it down until it is asked for again.
  var typing = true;
  function raise() {
    if (document.activeElement === field) field.blur();  // a keyboard put away comes back
    field.focus({ preventScroll: true });
  }
  p.touched = function () {
    if (typing) raise();
    else canvas.focus({ preventScroll: true });
  };

  // The keys: [name, label, what it does]; a key's name is its place in the
  // grid the page's style lays out.
  var alt;
  var keys = [
    ['esc', 'Esc', 'Escape'], ['tab', 'Tab', 'Tab'], ['alt', 'Alt', 'alt'], ['bs', '\u232b', 'Backspace'],
    ['up', '\u2191', 'ArrowUp'], ['enter', '\u21b5', 'Enter'], ['kbd', '\u2328', 'keyboard'],
    ['brk', 'Ctrl-C', 'break'], ['left', '\u2190', 'ArrowLeft'], ['down', '\u2193', 'ArrowDown'],
    ['right', '\u2192', 'ArrowRight'], ['page', '\u2630', 'page'],
  ];
  var names = {
    esc: 'Esc', tab: 'Tab', alt: 'Alt, za sljedecu tipku', bs: 'Backspace', up: 'Strelica gore',
    enter: 'Enter', kbd: 'Tipkovnica telefona', brk: 'Ctrl-C, prekid', left: 'Strelica lijevo',
    down: 'Strelica dolje', right: 'Strelica desno', page: 'Stranica: upute i datoteke',
  };
  var box = document.createElement('div');
  box.id = 'keys';
  box.setAttribute('role', 'group');
  box.setAttribute('aria-label', 'Tipke PC-a');
  keys.forEach(function (k) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = k[1];
    b.dataset.key = k[0];
    b.setAttribute('aria-label', names[k[0]]);
    b.style.gridArea = k[0];
    // The focus stays where it was: in the field, the phone's keyboard stays up.
    b.addEventListener('pointerdown', function (e) { e.preventDefault(); });
    b.addEventListener('click', function () { press(k[2]); });
    if (k[0] === 'alt') {
      alt = b;
      b.setAttribute('aria-pressed', 'false');
    }
    box.appendChild(b);
  });
  stage.appendChild(box);

  function press(what) {
    if (what === 'alt') {
      p.startSound();
      p.altOnce = !p.altOnce;
      p.onAltOnce(p.altOnce);
    } else if (what === 'keyboard') {
      typing = document.activeElement !== field;
      if (typing) raise();
    } else if (what === 'page') {
      p.toggleControls();
    } else if (what === 'break') {
      p.key('c', 'KeyC', { ctrl: true });
    } else {
      p.key(what, what, {});
    }
    // Keys typed next on a keyboard go to the program.
    if (document.activeElement !== field) canvas.focus({ preventScroll: true });
  }
  p.onAltOnce = function (on) {
    alt.classList.toggle('on', on);
    alt.setAttribute('aria-pressed', on ? 'true' : 'false');
  };

  // Shown where the pointer is a finger; the screen makes room for them.
  var coarse = window.matchMedia ? window.matchMedia('(pointer: coarse)') : null;
  function showKeys() {
    box.hidden = !(coarse && coarse.matches);
    // Then the page's title, which shows its lines, is one of the keys.
    document.documentElement.classList.toggle('touchkeys', !box.hidden);
    p.fit();
  }
  p.keysBox = box;
  if (coarse && coarse.addEventListener) coarse.addEventListener('change', showKeys);
  showKeys();
}
