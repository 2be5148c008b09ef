// Keeps the disk's folder for offline visits. The list of files and the
// version, a digest of their contents, are filled in at build time, so a
// new build is a new worker that fetches the new files whole and drops the
// old ones. Online, every file comes from the network, asked past the
// browser's own cache (which a host's max-age or Last-Modified would let
// answer with the files of an older build), so a visit always shows the
// newest build; the kept copy answers when the network fails or does not
// answer in time.
"use strict";

const VERSION = "@VERSION@";
const FILES = @FILES@;
const CACHE = "orvel-poetry-" + VERSION;
const NETWORK_WAIT_MS = 4000;

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (file) { return new Request(file, { cache: "reload" }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf("orvel-poetry-") === 0 && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

// The network's answer, or the kept copy when the network fails, answers
// with an error, or is slower than NETWORK_WAIT_MS while a copy is kept.
function networkFirst(request) {
  const kept = caches.open(CACHE).then(function (cache) {
    return cache.match(request, { ignoreSearch: true });
  });
  // A page's own address cannot be asked for with other options: it is
  // asked for afresh by its URL.
  const fresh = request.mode === "navigate"
    ? new Request(request.url, { cache: "no-cache", credentials: "same-origin" })
    : new Request(request, { cache: "no-cache" });
  const network = fetch(fresh);
  return new Promise(function (resolve, reject) {
    let settled = false;
    const useKept = function (fallback) {
      kept.then(function (copy) {
        if (settled) return;
        if (copy) {
          settled = true;
          resolve(copy);
        } else if (fallback) {
          settled = true;
          fallback();
        }
      });
    };
    const timer = setTimeout(function () { useKept(null); }, NETWORK_WAIT_MS);
    network.then(function (response) {
      if (response.ok || response.type === "opaque") {
        clearTimeout(timer);
        if (!settled) {
          settled = true;
          resolve(response);
        }
        return;
      }
      useKept(function () { resolve(response); });
    }, function (error) {
      useKept(function () { reject(error); });
    });
  });
}

self.addEventListener("fetch", function (event) {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(networkFirst(request));
});
