// Runs inside the module before the program starts: the disk's folder
// /disk lives in memory, and the files the disk writes there (only its
// settings file) are kept in the browser's IndexedDB. The documents that
// come with the page are never stored: they are placed afresh at each start.
//
// Every call into IndexedDB has a bound. Storage that is missing, refused,
// full, slow or never answering leaves the folder working in memory: the
// first load finds nothing, as a disk without a settings file, and a sync
// reports failure, so fsync() fails and the colour setup says the colours
// could not be saved. emscripten's fsync() reaches the folder's syncfs with
// no timeout of its own, which is why the bound lives here.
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

// What the folder last matched in storage, by file name: the file's node
// and its time of change, or null for no file. A sync writes only what
// differs from it, so the fsync() of a new file before its rename writes
// nothing, and a save writes only the settings file, never the documents.
const keptState = {};

function keptPath(name) { return "/disk/" + name; }

function currentNode(name) {
  try {
    const node = FS.lookupPath(keptPath(name)).node;
    return FS.isFile(node.mode) ? node : null;
  } catch (error) {
    return null;
  }
}

function markKept(name) {
  const node = currentNode(name);
  keptState[name] = node ? { node: node, timestamp: node.timestamp } : null;
}

function changedKeptFiles() {
  const changes = [];
  KEPT_FILES.forEach(function (name) {
    const node = currentNode(name);
    const kept = keptState[name];
    if (!node && !kept) return;
    if (node && kept && kept.node === node && kept.timestamp === node.timestamp) return;
    changes.push({ name: name, contents: node ? FS.readFile(keptPath(name)) : null });
  });
  return changes;
}

// Stores what changed in the kept files; calls back with null on success
// or an error, always within the save bound.
function syncKeptFiles(callback) {
  const changes = changedKeptFiles();
  if (changes.length === 0) {
    callback(null);
    return;
  }
  const started = Date.now();
  const left = function () { return Math.max(1, STORAGE_SAVE_TIMEOUT_MS - (Date.now() - started)); };
  keptStorage.database(left())
    .then(function (db) { return keptStorage.writeAll(db, changes, left()); })
    .then(function () {
      changes.forEach(function (change) { markKept(change.name); });
      callback(null);
    }, function (error) { callback(error); });
}

// The folder's file system: the module's memory one, with a sync that keeps
// the settings file. fsync() of any file in the folder calls it.
function keptFolder() {
  return Object.assign({}, MEMFS, {
    syncfs: function (mount, populate, callback) { syncKeptFiles(callback); },
  });
}

Module["preRun"] = (Module["preRun"] || []).concat([function mountDiskFolder() {
  FS.mkdir("/disk");
  FS.mount(keptFolder(), {}, "/disk");
  KEPT_FILES.forEach(function (name) { keptState[name] = null; });
  addRunDependency("disk-storage");
  const done = function () { removeRunDependency("disk-storage"); };
  keptStorage.database(STORAGE_LOAD_TIMEOUT_MS)
    .then(function (db) { return keptStorage.readAll(db, STORAGE_LOAD_TIMEOUT_MS); })
    .then(function (found) {
      Object.keys(found).forEach(function (name) {
        FS.writeFile(keptPath(name), found[name]);
        markKept(name);
      });
    })
    .catch(function () {
      // Nothing kept, or storage unusable: the disk starts as a fresh one.
    })
    .then(done);
}]);

// The menu's request to keep the files just written: resolves to 1 when
// the browser's storage has them, 0 when it refused or did not confirm in time.
Module["saveFiles"] = function () {
  return new Promise(function (resolve) {
    syncKeptFiles(function (error) { resolve(error ? 0 : 1); });
  });
};
