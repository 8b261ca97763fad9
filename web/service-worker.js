// The page's service worker: keeps every file of the site in a cache named after their contents,
// so that after one visit the game starts and plays without network. New contents give a new
// name: the next visit installs them and drops the old cache. Built from web/service-worker.js.
'use strict';

var cacheName = 'vaurel-@VERSION@';
var files = [@FILES@];

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(cacheName).then(function(cache) {
    // Checked with the server, which answers "unchanged" for what the page itself just loaded.
    return cache.addAll(files.map(function(file) { return new Request(file, {cache: 'no-cache'}); }));
  }).then(function() { return self.skipWaiting(); }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(name) {
      return name.indexOf('vaurel-') == 0 && name != cacheName;
    }).map(function(name) { return caches.delete(name); }));
  }).then(function() { return self.clients.claim(); }));
});

// The site's files from the cache (the address's ?muet aside), anything else from the network.
self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method != 'GET' || new URL(request.url).origin != self.location.origin) return;
  event.respondWith(caches.open(cacheName).then(function(cache) {
    return cache.match(request, {ignoreSearch: true}).then(function(kept) {
      return kept || fetch(request);
    });
  }));
});
