// The page's database, the browser's IndexedDB, where every file of the
// program's drive is kept, one record a file (storage.js does the rest of
// that job): opened, and what it holds read, from the page's first moment,
// beside everything else the page loads; and the channel by which the tabs
// of the site tell each other that they stored a file.
'use strict';
var pageDatabase = (function () {
  // The layout emscripten's IDBFS gave the records (its database, store and
  // index, a record a path), so the files that earlier builds kept are found.
  var DATABASE = '/pisko', STORE = 'FILE_DATA', VERSION = 21;

  var db = null, connecting = null;
  var made = false;  // this page has just made the database: nothing is in it yet
  // Whether another tab may have stored a file since the last snapshot
  // began (the channel tells; without one, always).
  var othersStored = true;
  var told = function () {};
  // A page the user has left does not listen: a message to it would take
  // it out of the browser's back/forward cache, and with it what was typed
  // there. Back, it counts on another tab having stored meanwhile.
  var channel = null;
  function listen() {
    if (channel || typeof BroadcastChannel !== 'function') return;
    channel = new BroadcastChannel('pisko-files');
    channel.onmessage = function () {
      othersStored = true;
      told();
    };
  }
  listen();
  window.addEventListener('pagehide', function () {
    if (channel) channel.close();
    channel = null;
  });
  window.addEventListener('pageshow', function (e) {
    listen();
    if (e.persisted) othersStored = true;
  });

  function connect() {
    if (db) return Promise.resolve(db);
    if (!connecting) {
      connecting = new Promise(function (ok, fail) {
        var r = indexedDB.open(DATABASE, VERSION);
        r.onupgradeneeded = function (e) {
          made = e.oldVersion === 0;
          if (!r.result.objectStoreNames.contains(STORE))
            r.result.createObjectStore(STORE).createIndex('timestamp', 'timestamp', { unique: false });
        };
        r.onsuccess = function () {
          var d = r.result;
          // Let go when another build needs the database or the user clears
          // the site's data; the next use opens it again.
          d.onversionchange = function () { d.close(); if (db === d) db = null; };
          d.onclose = function () { if (db === d) db = null; };
          db = d;
          ok(d);
        };
        r.onerror = function () { fail(r.error); };
      });
      connecting.then(done, done);
    }
    function done() { connecting = null; }
    return connecting;
  }

  // Runs work(store, out) in one transaction; resolves with out once the
  // transaction has committed (durably, where the browser can tell, unless
  // relaxed), rejects when it was refused: then none of it happened.
  function inStore(mode, work, relaxed) {
    return connect().then(function (d) {
      return new Promise(function (ok, fail) {
        var out = {};
        var t = d.transaction(STORE, mode, { durability: relaxed ? 'relaxed' : 'strict' });
        t.oncomplete = function () { ok(out); };
        t.onabort = function () { fail(t.error); };
        work(t.objectStore(STORE), out);
      });
    });
  }

  // What the storage holds, as one snapshot: every record's stamp, and the
  // records whose stamp is not the one known (path -> stamp) holds.
  function snapshot(known) {
    othersStored = false;
    return connect().then(function () {
      if (made) {
        // The database made just now: its empty snapshot needs no reading.
        made = false;
        return { stamps: new Map(), records: new Map() };
      }
      return inStore('readonly', function (store, out) {
        out.stamps = new Map();
        out.records = new Map();
        if (known.size === 0) {
          // Every record is wanted: all of them in one answer, not one a step.
          store.getAllKeys().onsuccess = function (e) { out.paths = e.target.result; };
          store.getAll().onsuccess = function (e) {
            e.target.result.forEach(function (record, i) {
              out.stamps.set(out.paths[i], +record.timestamp);
              out.records.set(out.paths[i], record);
            });
          };
          return;
        }
        store.index('timestamp').openKeyCursor().onsuccess = function (e) {
          var c = e.target.result;
          if (c) {
            out.stamps.set(c.primaryKey, +c.key);
            c.continue();
            return;
          }
          out.stamps.forEach(function (stamp, path) {
            if (known.get(path) === stamp) return;
            store.get(path).onsuccess = function (g) { out.records.set(path, g.target.result); };
          });
        };
      });
    });
  }

  // Started at once: the storage read as it is.
  var first = typeof indexedDB === 'undefined' ? Promise.reject(new Error('no IndexedDB')) : snapshot(new Map());
  first.catch(function () {});

  return {
    first: first,
    snapshot: snapshot,
    inStore: inStore,
    // The channel: whether another tab has stored since the last snapshot
    // began, each of their stores as it is told, and this tab's own.
    othersStored: function () { return !channel || othersStored; },
    whenTold: function (job) { told = job; },
    tell: function () { if (channel) channel.postMessage('stored'); },
  };
})();
