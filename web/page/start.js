// --- Start ------------------------------------------------------------------------
//
// Checks that this browser and this page can run the disk, then loads the
// module (disk.js and disk.wasm, which the page has asked for ahead, side
// by side), with the progress of disk.wasm, and keeps the folder for
// offline visits. Any way the start fails is said on the page within a few
// seconds; so is a crash of the running program.

const STALL_AFTER_LOADED_MS = 4000;

let stallTimer = 0;
let cspRefusedWasm = false;

function fileNameOf(url) {
  return String(url || "").replace(/[?#].*$/, "").replace(/^.*\//, "");
}

const kilobytes = function (bytes) { return Math.round(bytes / 1024) + " KB"; };

// Reads disk.wasm with its progress; the size is known unless the server
// compresses it on the way.
function fetchWasm(url) {
  return fetch(url, { credentials: "same-origin" }).then(function (response) {
    if (!response.ok) throw Object.assign(new Error("HTTP " + response.status), { kind: "missing" });
    const encoded = response.headers.get("Content-Encoding");
    const total = encoded && encoded !== "identity" ? 0 : Number(response.headers.get("Content-Length")) || 0;
    if (!response.body || !response.body.getReader) return response.arrayBuffer();
    const reader = response.body.getReader();
    const parts = [];
    let received = 0;
    const pump = function () {
      return reader.read().then(function (step) {
        if (step.done) return;
        parts.push(step.value);
        received += step.value.length;
        showLoading(total ? Math.min(99, Math.floor((100 * received) / total)) + " % of " + kilobytes(total) : kilobytes(received));
        return pump();
      });
    };
    return pump().then(function () {
      const bytes = new Uint8Array(received);
      let at = 0;
      for (const part of parts) {
        bytes.set(part, at);
        at += part.length;
      }
      return bytes;
    });
  }, function (error) {
    throw Object.assign(error, { kind: "missing" });
  });
}

function isCspRefusal(error) {
  return cspRefusedWasm || /Content.Security.Policy|CSP|unsafe-eval/i.test(String(error && error.message));
}

// emscripten's hook: the page fetches and instantiates the module itself,
// so that it can show the progress and name what failed.
function instantiateDisk(imports, receiveInstance) {
  const url = locateDiskFile("disk.wasm");
  fetchWasm(url)
    .then(function (bytes) {
      return WebAssembly.instantiate(bytes, imports).catch(function (error) {
        throw Object.assign(error, { kind: isCspRefusal(error) ? "csp" : "corrupt" });
      });
    })
    .then(function (result) {
      showLoading("starting");
      stallTimer = setTimeout(function () { if (!presented) fail("stalled"); }, STALL_AFTER_LOADED_MS);
      // The program starts from here; what it throws is a crash, not a bad file.
      try {
        receiveInstance(result.instance, result.module);
      } catch (error) {
        if (error !== "unwind") fail("crash");
      }
    }, function (error) {
      fail(error.kind || "corrupt", error.kind === "csp" ? "" : "disk.wasm");
    });
  return {};
}

function locateDiskFile(name) {
  return new URL(name, document.baseURI).href;
}

function loadDiskScript() {
  const script = document.createElement("script");
  script.src = "disk.js";
  script.async = true;
  script.addEventListener("error", function () { fail("missing", "disk.js"); });
  document.body.append(script);
}

// Offline visits: the service worker keeps the folder's files.
function keepForOffline() {
  if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register("sw.js").catch(function () {
    // The disk runs without it; only offline visits are lost.
  });
}

function watchForCrashes() {
  window.addEventListener("securitypolicyviolation", function (event) {
    if (/wasm/i.test(event.blockedURI || "") || /wasm/i.test(event.sample || "")) cspRefusedWasm = true;
  });
  window.addEventListener("error", function (event) {
    const file = fileNameOf(event.filename);
    if (file === "disk.js") fail(Module.calledRun ? "crash" : "corrupt", Module.calledRun ? "" : "disk.js");
    else if (file === "page.js") fail("crash");
  });
  // The program runs on in promises between keys (it waits for each one),
  // so a fault inside it surfaces as a rejection nobody handled. The page's
  // own promises all handle theirs.
  window.addEventListener("unhandledrejection", function () {
    if (Module.calledRun) fail("crash");
  });
}

function pageShowsFrame(frame, cursorX, cursorY) {
  if (hasFailed()) return;
  clearTimeout(stallTimer);
  showFrame(frame, cursorX, cursorY);
  updateTextCopy(frame);
  arrangeTouchKeys();
  hideLoading();
  body.dataset.state = diskEnded ? "ended" : "running";
}

function startPage() {
  if (location.protocol === "file:") {
    fail("file");
    return;
  }
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    fail("no-wasm");
    return;
  }
  watchForCrashes();
  makeTouchKeys();
  watchScreenGestures();
  startLayout();
  showLoading("");
  window.Module = {
    instantiateWasm: instantiateDisk,
    onAbort: function () { fail(Module.calledRun ? "crash" : "corrupt"); },
    // An exit, and what the program throws that nothing in it caught,
    // end up here; the second is a crash.
    quit: function (status, thrown) {
      if (!(thrown && thrown.name === "ExitStatus")) fail(Module.calledRun ? "crash" : "corrupt");
      throw thrown;
    },
    locateFile: function (name) { return locateDiskFile(name); },
    page: {
      present: pageShowsFrame,
      startTone: startTone,
      stopTone: stopTone,
      bell: bell,
      nextKey: nextKey,
      setEnded: function (value) {
        diskEnded = value;
        expectNewScreen();
      },
      setProgram: function (name) {
        runningProgram = name;
        expectNewScreen();
      },
    },
  };
  expectNewScreen();
  loadDiskScript();
  keepForOffline();
  window.focus();
}

startPage();
