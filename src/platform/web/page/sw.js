// The page's service worker: one build of the page kept whole, so the page
// loads and runs without a network once it has loaded with one, and never
// runs files of two builds together. The build's name and the SHA-256
// digest of each of its files are written in when the page is built.
'use strict';
var BUILD = '@PISKO_BUILD@';
var FILES = @PISKO_BUILD_FILES@;
// Caches are shared by every page of the site: these are this page's.
var SCOPE = self.registration.scope;
var CACHE = 'pisko ' + BUILD + ' ' + SCOPE;
function ours(name) {
  return name === 'pisko' || (name.indexOf('pisko ') === 0 && name.slice(-SCOPE.length - 1) === ' ' + SCOPE);
}

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), function (b) { return (b + 256).toString(16).slice(1); }).join('');
}

// Every file fetched past the browser's cache and checked against the
// build; a file missing or of another build (a server halfway through an
// update) fails the install, and the build before stays in use.
self.addEventListener('install', function (e) {
  e.waitUntil(Promise.all(Object.keys(FILES).map(function (name) {
    return fetch(name, { cache: 'reload' }).then(function (response) {
      if (!response.ok) throw new Error(name + ': ' + response.status);
      return response.clone().arrayBuffer().then(function (bytes) {
        return crypto.subtle.digest('SHA-256', bytes);
      }).then(function (digest) {
        if (hex(digest) !== FILES[name]) throw new Error(name + ' is not of build ' + BUILD);
        return [name, response];
      });
    });
  })).then(function (checked) {
    return caches.open(CACHE).then(function (cache) {
      return Promise.all(checked.map(function (c) { return cache.put(c[0], c[1]); }));
    });
  }).catch(function (err) {
    return caches.delete(CACHE).then(function () { throw err; });
  }));
});

// Once no tab runs the build before, its cache goes. Pages already open are
// not claimed: they have all their files, and claiming one the user has
// left would take it out of the browser's back/forward cache.
self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n !== CACHE && ours(n); }).map(function (n) {
      return caches.delete(n);
    }));
  }));
});

// A page that has just started, alone, takes the new build at once (it
// loads again); with other tabs open on the build before, the new one waits
// until they are closed.
self.addEventListener('message', function (e) {
  if (e.data !== 'take-over') return;
  e.waitUntil(self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then(function (tabs) {
    if (tabs.length <= 1) return self.skipWaiting();
  }));
});

self.addEventListener('fetch', function (e) {
  var request = e.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  var name = new URL(request.url).pathname.slice(new URL(SCOPE).pathname.length) || 'index.html';
  if (!Object.prototype.hasOwnProperty.call(FILES, name)) return;
  e.respondWith(caches.open(CACHE).then(function (cache) { return cache.match(name); }).then(function (kept) {
    return kept || fetch(request);
  }));
});
