// The page offline: every file of the page kept in a cache named after the build, served from
// there first. A new build is a new worker (its version is its files' own), whose cache
// replaces the old one; a page open meanwhile plays on with the old files until it is reloaded.
// The new worker takes over at once, so the next reload is the new build: what it keeps is asked
// of the server, never taken from the browser's own cache unasked, where a host that sends no
// Cache-Control leaves files some days old counted fresh (the old build under the new name). The
// files the first visit has just loaded are asked for again only if they changed, so the server
// answers "not modified" and the visit loads none of them twice.
'use strict';
const version = '@VERSION@';
const files = @FILES@;
const cacheName = 'pelvorin-' + version;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: 'no-cache' })))).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('pelvorin-') && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
