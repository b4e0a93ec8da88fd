// The stored files: every file on the program's drive kept in the browser's
// IndexedDB (storage_db.js, which opens and reads it from the page's first
// moment), one record a file, so that a save changes its own file and
// nothing else, and every tab of the site shares them. The program works on
// its drive in its memory (web_main.cpp's exports), brought up to date from
// the records whenever it lists a folder or opens a file. On the page: the
// list of kept files, taken out as downloads, and files brought in from the
// disk.
'use strict';
function pageStorage(p) {
  var KIND = 0o170000, FILE = 0o100000, NEW_FILE = 0o100666;
  // What the file browser's name entry can type, and how much of it.
  var LONGEST_NAME = 14;

  var database = pageDatabase, inStore = database.inStore;
  var known = new Map();    // path -> stamp of the version the memory holds
  var folders = new Set();  // records of folders, which earlier builds kept too
  var keptNote = document.getElementById('kept-note');
  var fileNote = document.getElementById('file-note');
  var stored = document.getElementById('stored');

  function read() { return database.snapshot(known); }

  // The program's drive, in its memory.
  function inMemory(text, use) {
    var size = lengthBytesUTF8(text) + 1, at = Module._malloc(size);
    stringToUTF8(text, at, size);
    try {
      return use(at);
    } finally {
      Module._free(at);
    }
  }
  var drive = {
    put: function (path, bytes, mode) {
      var at = Module._malloc(bytes.length || 1);
      HEAPU8.set(bytes, at);
      try {
        return inMemory(path, function (where) {
          return Module._pisko_web_put_file(where, at, bytes.length, mode);
        }) === 0;
      } finally {
        Module._free(at);
      }
    },
    folder: function (path) { inMemory(path, Module._pisko_web_put_folder); },
    remove: function (path) { inMemory(path, Module._pisko_web_remove_file); },
    // A copy of the file's bytes, or null.
    read: function (path) {
      var size = Module._malloc(4);
      try {
        var at = inMemory(path, function (where) { return Module._pisko_web_file(where, size); });
        return at ? HEAPU8.slice(at, at + HEAP32[size >> 2]) : null;
      } finally {
        Module._free(size);
      }
    },
    names: function (path) {
      return inMemory(path, function (where) { return UTF8ToString(Module._pisko_web_folder(where)); })
          .split('\n').filter(Boolean);
    },
  };
  p.drive = drive;

  // Makes the drive hold what the snapshot holds.
  function apply(state) {
    known.forEach(function (stamp, path) {
      if (state.stamps.has(path)) return;
      known.delete(path);
      folders.delete(path);
      drive.remove(path);
    });
    state.records.forEach(function (record, path) {
      if (!record) return;
      known.set(path, +record.timestamp);
      if ((record.mode & KIND) !== FILE) {
        folders.add(path);
        drive.folder(path);
        return;
      }
      // A record whose contents are no bytes (kept by no build of this
      // page) is left out.
      var bytes = record.contents;
      if (ArrayBuffer.isView(bytes)) bytes = new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
      else if (bytes instanceof ArrayBuffer) bytes = new Uint8Array(bytes);
      else return;
      drive.put(path, bytes, record.mode);
    });
  }

  // Stores a file by itself. Each version's stamp is later than the one it
  // replaces, so every tab tells them apart; of two tabs' saves of one file
  // the later transaction wins, whole.
  // Before its first frame the program stores only the pisko.cfg it writes
  // where there is none it can use: committed, it is in the storage for
  // every tab, and should the machine go down before the disk has it, the
  // next start writes the same again. That store waits for no disk.
  function put(path, contents, mode) {
    return inStore('readwrite', function (store, out) {
      store.get(path).onsuccess = function (e) {
        var old = e.target.result;
        out.stamp = Math.max(Date.now(), old ? +old.timestamp + 1 : 0);
        store.put({ timestamp: new Date(out.stamp), mode: mode, contents: contents }, path);
      };
    }, p.firstFrameMs < 0).then(function (out) {
      database.tell();
      listFiles();
      return out.stamp;
    });
  }

  p.openStorage = function (home, done) {
    p.home = home;
    database.first.then(function (state) {
      apply(state);
      ready(true);
    }, function () { ready(false); });
    function ready(ok) {
      p.stored = ok;
      if (!ok) say(keptNote, 'Ovaj preglednik ne cuva datoteke stranice: nestat ce kad je zatvorite.');
      else if (ownFiles()) keeping().then(showKeeping, function () {});
      listFiles();
      done(ok);
    }
  };

  // Stores the file at path with its bytes and mode bits.
  p.storeFile = function (path, contents, mode, done) {
    if (!p.stored) {
      known.set(path, 0);
      listFiles();
      return done(true);
    }
    askToKeep();
    put(path, contents, mode).then(function (stamp) {
      known.set(path, stamp);
      say(fileNote, '');  // a refusal said before is over
      done(true);
    }, function (err) {
      console.error('pisko: preglednik nije pohranio ' + path + ': ' + (err ? err.name + ' ' + err.message : ''));
      say(fileNote, 'Preglednik nije pohranio datoteku ' + shown(path) + ' (nema mjesta, ili ne da spremati): ' +
          'nije spremljena.');
      done(false);
    });
  };

  p.refreshStorage = function (done) {
    if (!p.stored) return done();
    // Before its first frame the program reads what the storage has just
    // given it, or what it has just stored itself: unless another tab has
    // stored since, there is nothing new.
    if (p.firstFrameMs < 0 && !database.othersStored()) return done();
    read().then(apply, function () {}).then(function () { done(); });
  };

  // The browser keeps a site's files until it needs the space, unless the
  // site may keep them for good; it is asked when the user first saves. A
  // browser with no way to ask promises nothing either.
  var asked = false;
  function askToKeep() {
    if (asked || !p.acted) return;
    asked = true;
    keeping(true).then(showKeeping, function () {});
  }
  function keeping(ask) {
    var storage = navigator.storage;
    if (!storage || !storage.persist || !storage.persisted) return Promise.resolve(false);
    return ask ? storage.persist() : storage.persisted();
  }
  function showKeeping(persisted) {
    say(keptNote, persisted ? '' : 'Preglednik cuva ove datoteke samo dok mu ne zatreba mjesto: ' +
        'one koje zelite zadrzati preuzmite.');
  }
  function ownFiles() {
    var cfg = p.home + '/pisko.cfg';
    return Array.from(known.keys()).some(function (path) { return path !== cfg && !folders.has(path); });
  }

  function say(element, text) {
    element.textContent = text;
    element.hidden = !text;
  }

  // A file of the program's folder by its name, any other by its path from
  // the drive's root, as the program writes it.
  function inHome(path) {
    return path.indexOf(p.home + '/') === 0 && path.indexOf('/', p.home.length + 1) < 0;
  }
  function shown(path) {
    return inHome(path) ? path.slice(p.home.length + 1) : path.replace(/\//g, '\\');
  }

  // Before the program's first frame the list waits for it: its reading of
  // the storage would stand before the program's own.
  var listWaits = false;
  function listFiles() {
    if (p.firstFrameMs < 0) {
      if (!listWaits) p.whenDrawn(function () {
        listWaits = false;
        listFiles();
      });
      listWaits = true;
      return;
    }
    var listing = !p.stored ? Promise.resolve(Array.from(known.keys())) : inStore('readonly', function (store, out) {
      store.getAllKeys().onsuccess = function (e) { out.paths = e.target.result; };
    }).then(function (out) { return out.paths; });
    listing.then(function (paths) {
      var chosen = stored.value;
      paths = paths.filter(function (path) { return !folders.has(path); }).sort(function (a, b) {
        return (inHome(b) - inHome(a)) || (shown(a) < shown(b) ? -1 : shown(a) > shown(b) ? 1 : 0);
      });
      stored.textContent = '';
      paths.forEach(function (path) {
        var o = document.createElement('option');
        o.value = path;
        o.textContent = shown(path);
        stored.appendChild(o);
      });
      if (paths.indexOf(chosen) >= 0) stored.value = chosen;
    }, function () {});
  }
  database.whenTold(listFiles);
  // Back from the back/forward cache: the database counts on other tabs
  // having stored meanwhile; the list is read anew.
  window.addEventListener('pageshow', function (e) { if (e.persisted) listFiles(); });

  // Taken out as the storage holds it.
  document.getElementById('take').addEventListener('click', function () {
    var path = stored.value;
    if (!path) return;
    var reading = !p.stored ? Promise.resolve(drive.read(path)) : inStore('readonly', function (store, out) {
      store.get(path).onsuccess = function (e) { out.record = e.target.result; };
    }).then(function (out) { return out.record && out.record.contents; });
    reading.then(function (bytes) {
      if (!bytes) return;
      var link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      link.download = path.slice(path.lastIndexOf('/') + 1);
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
    }, function () {});
  });

  // A name the file browser's entry can type: letters without diacritics,
  // digits, the space and the dot, at most 14, and not hidden (no leading dot).
  function loadableName(given) {
    var plain = given.normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/\u0111/g, 'd').replace(/\u0110/g, 'D');
    var dot = plain.lastIndexOf('.');
    var stem = dot > 0 ? plain.slice(0, dot) : plain;
    var ext = dot > 0 ? plain.slice(dot + 1).replace(/[^A-Za-z0-9]/g, '') : '';
    if (ext.length > LONGEST_NAME - 2) {
      stem += ext;
      ext = '';
    }
    stem = stem.replace(/[^A-Za-z0-9 .]/g, '').replace(/^[ .]+/, '').trim() || 'poruka';
    var room = LONGEST_NAME - (ext ? ext.length + 1 : 0);
    return stem.slice(0, room).trim() + (ext ? '.' + ext : '');
  }

  // Whether a file is kept at path, in any tab.
  function kept(path) {
    if (!p.stored) return Promise.resolve(known.has(path));
    return inStore('readonly', function (store, out) {
      store.count(path).onsuccess = function (e) { out.count = e.target.result; };
    }).then(function (out) { return out.count > 0; }, function () { return false; });
  }

  // A file brought in goes to the program's folder, under a name the program
  // can load; the page says what became of it.
  function bring(files) {
    p.acted = true;
    Array.prototype.forEach.call(files, function (file) {
      var given = file.name.replace(/^.*[\/\\]/, '');
      var name = loadableName(given);
      var path = p.home + '/' + name;
      var told = name === given ? 'Donesena je datoteka ' + name + '.' :
          'Datoteka ' + given + ' donesena je pod imenom ' + name + ', koje se u Pisku moze upisati.';
      Promise.all([file.arrayBuffer(), kept(path)]).then(function (got) {
        var bytes = new Uint8Array(got[0]);
        if (got[1] && !confirm('Datoteka ' + name + ' vec postoji. Zamijeniti je?')) return;
        if (!p.stored) {
          drive.put(path, bytes, NEW_FILE);
          known.set(path, 0);
          listFiles();
          return say(fileNote, told);
        }
        askToKeep();
        // The memory takes it when the program next lists or opens a file.
        put(path, bytes, NEW_FILE).then(function () { say(fileNote, told); }, function () {
          say(fileNote, 'Preglednik nije pohranio datoteku ' + given + ' (nema mjesta, ili ne da spremati): ' +
              'nista od nje nije sacuvano.');
        });
      }, function () {
        say(fileNote, 'Datoteka ' + given + ' ne moze se procitati: nije donesena.');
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
}
