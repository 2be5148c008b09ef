// Runs inside the module: the disk's folder lives in the module's memory
// (web/DiskFolder.cpp), and the one file of it that the browser keeps, the
// settings file, is kept in the browser's IndexedDB: read before the
// program starts, written when the menu has saved the reader's colours.
// The documents that come with the page are never stored.
//
// Every call into IndexedDB has a bound. Storage that is missing, refused,
// full, slow or never answering leaves the folder working in memory: the
// first load finds nothing, as a disk without a settings file, and a save
// reports failure, so the colour setup says the colours could not be saved.
const KEPT_FILES = ["Lyrix.INI"];
const STORAGE_DATABASE = "orvel-poetry-disk";
const STORAGE_STORE = "files";
const STORAGE_LOAD_TIMEOUT_MS = 1000;
const STORAGE_SAVE_TIMEOUT_MS = 3000;

const keptStorage = (function () {
  const OVERDUE = new Error("storage did not answer in time");
  let opening = null;
  // Set when an opening did not answer within a bound: the calls after it
  // do not wait for the same opening again, or each sync of one save would
  // wait its whole bound in turn.
  let openingOverdue = false;

  // Resolves to the open database, or rejects; never waits past `bound`.
  function database(bound) {
    if (opening && openingOverdue) return Promise.reject(new Error("storage did not answer in time"));
    if (!opening) {
      opening = new Promise(function (resolve, reject) {
        if (typeof indexedDB === "undefined" || indexedDB === null) {
          reject(new Error("no IndexedDB in this browser"));
          return;
        }
        const request = indexedDB.open(STORAGE_DATABASE, 1);
        request.onupgradeneeded = function () { request.result.createObjectStore(STORAGE_STORE); };
        request.onsuccess = function () { resolve(request.result); };
        request.onerror = function (event) {
          event.preventDefault();
          reject(request.error || new Error("IndexedDB refused"));
        };
        request.onblocked = function () { reject(new Error("IndexedDB blocked")); };
      });
      // A refused opening may be tried again at the next call; a late one
      // is waited for again once it has answered.
      const settled = function () { openingOverdue = false; };
      opening.then(settled, function () {
        settled();
        opening = null;
      });
    }
    return withBound(opening, bound).catch(function (error) {
      if (error === OVERDUE) openingOverdue = true;
      throw error;
    });
  }

  function withBound(promise, bound) {
    return new Promise(function (resolve, reject) {
      const timer = setTimeout(function () { reject(OVERDUE); }, bound);
      promise.then(
        function (value) { clearTimeout(timer); resolve(value); },
        function (error) { clearTimeout(timer); reject(error); });
    });
  }

  // One transaction on the store; resolves with `result()` once it has
  // completed, so a write resolves only when the browser has it.
  function transact(db, mode, work, bound) {
    return withBound(new Promise(function (resolve, reject) {
      const transaction = db.transaction(STORAGE_STORE, mode);
      const store = transaction.objectStore(STORAGE_STORE);
      const result = work(store);
      transaction.oncomplete = function () { resolve(result()); };
      transaction.onerror = function (event) {
        event.preventDefault();
        reject(transaction.error || new Error("storage transaction failed"));
      };
      transaction.onabort = function () { reject(transaction.error || new Error("storage transaction aborted")); };
    }), bound);
  }

  function readAll(db, bound) {
    return transact(db, "readonly", function (store) {
      const found = {};
      KEPT_FILES.forEach(function (name) {
        const request = store.get(name);
        request.onsuccess = function () {
          if (request.result instanceof Uint8Array) found[name] = request.result;
        };
      });
      return function () { return found; };
    }, bound);
  }

  function writeAll(db, changes, bound) {
    return transact(db, "readwrite", function (store) {
      changes.forEach(function (change) {
        if (change.contents) store.put(change.contents, change.name);
        else store.delete(change.name);
      });
      return function () { return true; };
    }, bound);
  }

  return { database: database, readAll: readAll, writeAll: writeAll };
})();

// What storage holds, by file name, as last read or written: the bytes,
// or null for no file. A save writes only what differs from it.
const keptFiles = {};

function sameBytes(a, b) {
  if (a === b) return true;
  if (!a || !b || a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

Module["preRun"] = (Module["preRun"] || []).concat([function loadKeptFiles() {
  addRunDependency("disk-storage");
  const done = function () { removeRunDependency("disk-storage"); };
  keptStorage.database(STORAGE_LOAD_TIMEOUT_MS)
    .then(function (db) { return keptStorage.readAll(db, STORAGE_LOAD_TIMEOUT_MS); })
    .then(function (found) { Object.assign(keptFiles, found); })
    .catch(function () {
      // Nothing kept, or storage unusable: the disk starts as a fresh one.
    })
    .then(done);
}]);

// The program's start asks for the kept files (web/WebMain.cpp): the size
// of one, -1 for none, then its bytes into the module's memory at `at`.
Module["keptFileSize"] = function (name) { return keptFiles[name] ? keptFiles[name].length : -1; };
Module["copyKeptFile"] = function (name, at) { HEAPU8.set(keptFiles[name], at); };

// The menu's request to keep the file just written (its bytes, or null when
// it is gone): resolves to 1 when the browser's storage has it, 0 when it
// refused or did not confirm in time.
Module["saveFiles"] = function (name, contents) {
  if (KEPT_FILES.indexOf(name) < 0) return Promise.resolve(0);
  if (sameBytes(keptFiles[name] || null, contents)) return Promise.resolve(1);
  const started = Date.now();
  const left = function () { return Math.max(1, STORAGE_SAVE_TIMEOUT_MS - (Date.now() - started)); };
  return keptStorage.database(left())
    .then(function (db) { return keptStorage.writeAll(db, [{ name: name, contents: contents }], left()); })
    .then(function () {
      keptFiles[name] = contents;
      return 1;
    }, function () { return 0; });
};
