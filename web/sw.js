// The page's service worker: keeps one whole build of the game for starts without a network.
// `scripts/web` stamps it with the build's version, so each build is a new worker with a cache of its
// own. A new build is fetched whole beside the old one and takes over only when no page runs the old
// one any more (the next start), so a page never mixes files of two builds. The saves live in the
// page's storage (IndexedDB, localStorage), which nothing here touches.
'use strict';
const version = '@BUILD_VERSION@';
const files = @BUILD_FILES@;
const cacheName = 'skytoss-build-' + version;

self.addEventListener('install', event => {
  // Checked with the server, never taken unchecked from the browser's HTTP cache, which may hold files
  // of another build.
  event.waitUntil(caches.open(cacheName).then(cache =>
    cache.addAll(files.map(f => new Request(f, {cache: 'no-cache'})))));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(n => n.startsWith('skytoss-build-') && n !== cacheName)
                                    .map(n => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  let name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  if (name === '') name = 'index.html';
  if (!files.includes(name)) return;
  // This build's copy only; the network answers while the cache is still being filled.
  event.respondWith(caches.open(cacheName).then(cache => cache.match(name)).then(hit => hit || fetch(request)));
});
