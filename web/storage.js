// Runs inside the module before the program starts: the disk's folder is
// the browser's persistent storage, loaded before the menu reads its
// settings. Storage that is missing, full or refused leaves the folder
// empty, as a disk without a settings file.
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
  try {
    FS.syncfs(true, done);
  } catch (error) {
    done();
  }
}]);

// The page's way to keep the files just written: resolves to 1 when the
// browser's storage took them, 0 when it refused.
Module["saveFiles"] = function () {
  return new Promise(function (resolve) {
    try {
      FS.syncfs(false, function (error) { resolve(error ? 0 : 1); });
    } catch (error) {
      resolve(0);
    }
  });
};
