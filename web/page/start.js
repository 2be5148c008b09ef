// The page's start: checks that this browser and this page can run the
// disk, then loads the module (disk.js and disk.wasm, which the page has
// asked for ahead, side by side), with the progress of disk.wasm, and
// keeps the folder for offline visits. Any way the start fails is said on
// the page within a few seconds; so is a crash of the running program.

import { onInputModeChange } from "./inputMode.js";
import { nextKey, usePageKeys, useModule } from "./keys.js";
import { followReader, programWaits, startPlace } from "./place.js";
import { renderReadingText, selectReadingText, startReadingView, toggleReadingView } from "./reading.js";
import { queueLayout, readingViewShown, startLayout } from "./layout.js";
import { hasPresented, showFrame } from "./screen.js";
import { DISK_WASM_BYTES } from "./generated/wasmSize.mjs";
import { addMenuEntry, diskEnded, programShows } from "./screens.js";
import { bell, startTone, stopTone } from "./speaker.js";
import { body, fail, hasFailed, hideLoading, showLoading, stopStallWatch } from "./status.js";
import { expectNewScreen, onTextChange, updateTextCopy } from "./textCopy.js";
import { arrangeTouchKeys, makeTouchKeys, watchScreenGestures } from "./touch.js";

const STALL_AFTER_LOADED_MS = 4000;

let startTimer = 0;
let cspRefusedWasm = false;
let Module = null;

function fileNameOf(url) {
  return String(url || "").replace(/[?#].*$/, "").replace(/^.*\//, "");
}

const kilobytes = function (bytes) { return Math.round(bytes / 1024) + " KB"; };

// What has arrived of disk.wasm: a share where the size is known (the
// server's Content-Length, of the compressed body where it compresses),
// else the bytes received.
function progressText(received, response) {
  const length = Number(response.headers.get("Content-Length")) || 0;
  const encoding = response.headers.get("Content-Encoding");
  const encoded = !!encoding && encoding !== "identity";
  // Compressed on the way, the bytes read are the unpacked ones: their
  // share of disk.wasm as built is the share of the compressed body.
  const total = encoded ? DISK_WASM_BYTES : length;
  if (!length || !total) return kilobytes(received);
  return Math.min(99, Math.floor((100 * received) / total)) + " % of " + kilobytes(length);
}

// Reads disk.wasm with its progress.
function fetchWasm(url) {
  return fetch(url, { credentials: "same-origin" }).then(function (response) {
    if (!response.ok) throw Object.assign(new Error("HTTP " + response.status), { kind: "missing" });
    showLoading(progressText(0, response));
    if (!response.body || !response.body.getReader) return response.arrayBuffer();
    const reader = response.body.getReader();
    const parts = [];
    let received = 0;
    const pump = function () {
      return reader.read().then(function (step) {
        if (step.done) return;
        parts.push(step.value);
        received += step.value.length;
        showLoading(progressText(received, response));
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
  fetchWasm(locateDiskFile("disk.wasm"))
    .then(function (bytes) {
      stopStallWatch();
      return WebAssembly.instantiate(bytes, imports).catch(function (error) {
        throw Object.assign(error, { kind: isCspRefusal(error) ? "csp" : "corrupt" });
      });
    })
    .then(function (result) {
      showLoading("starting");
      stopStallWatch();
      startTimer = setTimeout(function () { if (!hasPresented()) fail("stalled"); }, STALL_AFTER_LOADED_MS);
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
  script.addEventListener("load", function () {
    showLoading("");
    if (typeof window.startDisk !== "function") {
      fail("corrupt", "disk.js");
      return;
    }
    // The module's own promise: its failures are said by onAbort.
    window.startDisk(Module).catch(function () {});
  });
  document.body.append(script);
}

// Offline visits: the service worker keeps the folder's files, and looks
// for a new version of itself past any cache.
function keepForOffline() {
  if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register("sw.js", { updateViaCache: "none" }).catch(function () {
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
  clearTimeout(startTimer);
  showFrame(frame, cursorX, cursorY);
  updateTextCopy(frame);
  arrangeTouchKeys();
  followReader();
  hideLoading();
  body.dataset.state = diskEnded() ? "ended" : "running";
}

function startPage() {
  document.getElementById("no-script").remove();
  if (location.protocol === "file:") {
    fail("file");
    return;
  }
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    fail("no-wasm");
    return;
  }
  showLoading("");
  watchForCrashes();
  makeTouchKeys();
  watchScreenGestures();
  startReadingView();
  onTextChange(renderReadingText);
  onInputModeChange(queueLayout);
  usePageKeys({ toggleReadingView: toggleReadingView, readingViewShown: readingViewShown, selectReadingText: selectReadingText });
  startLayout();
  startPlace();
  Module = window.Module = {
    instantiateWasm: instantiateDisk,
    onAbort: function () { fail(Module.calledRun ? "crash" : "corrupt"); },
    // An exit, and what the program throws that nothing in it caught,
    // end up here; the second is a crash.
    quit: function (status, thrown) {
      if (!(thrown && thrown.name === "ExitStatus")) fail(Module.calledRun ? "crash" : "corrupt");
      throw thrown;
    },
    locateFile: locateDiskFile,
    page: {
      present: pageShowsFrame,
      startTone: startTone,
      stopTone: stopTone,
      bell: bell,
      nextKey: function () {
        const waiting = nextKey();
        programWaits();
        return waiting;
      },
      showScreen: function (screen, number, cameBack) {
        programShows(screen, number, cameBack);
        expectNewScreen();
      },
      addMenuEntry: function (entry, row, left, right, label) {
        addMenuEntry(entry, row, left, right, label);
        queueLayout();  // the touch keys' meanings now name the collections
      },
    },
  };
  useModule(Module);
  expectNewScreen();
  loadDiskScript();
  keepForOffline();
  window.focus();
}

startPage();
