// Runs inside the module before the program starts: the disk's folder is
// the browser's persistent storage, loaded before the menu reads its
// settings. Storage that is missing, full or refused leaves the folder
// empty, as a disk without a settings file; so does storage that has not
// answered in time (an IndexedDB that never opens, as under a headless
// browser's virtual time).
const STORAGE_LOAD_TIMEOUT_MS = 1000;
Module["preRun"] = (Module["preRun"] || []).concat([function mountDiskFolder() {
  FS.mkdir("/disk");
  try {
    FS.mount(IDBFS, {}, "/disk");
  } catch (error) {
    return;
  }
  addRunDependency("disk-storage");
  let loaded = false;
  const done = function () {
    if (loaded) return;
    loaded = true;
    removeRunDependency("disk-storage");
  };
  setTimeout(done, STORAGE_LOAD_TIMEOUT_MS);
  try {
    FS.syncfs(true, done);
  } catch (error) {
    done();
  }
}]);

// The page's way to keep the files just written: resolves to 1 when the
// browser's storage took them, 0 when it refused or has not confirmed in time.
const STORAGE_SAVE_TIMEOUT_MS = 3000;
Module["saveFiles"] = function () {
  return new Promise(function (resolve) {
    setTimeout(function () { resolve(0); }, STORAGE_SAVE_TIMEOUT_MS);
    try {
      FS.syncfs(false, function (error) { resolve(error ? 0 : 1); });
    } catch (error) {
      resolve(0);
    }
  });
};
