// Loading and failures: the page says what it is doing until the disk's
// first frame, and says in plain words why when it cannot start or the
// program stops: never a black page. Each failure names what went wrong
// and what the reader can do.

const FAILURES = {
  file: {
    title: "This page was opened as a file.",
    advice: "Browsers do not let a page opened from a file start the disk. Serve the folder with any web " +
      "server, for example \"python3 -m http.server -d FOLDER 8000\", then open http://127.0.0.1:8000/.",
  },
  "no-wasm": {
    title: "This browser cannot run the disk.",
    advice: "The disk needs WebAssembly, which this browser lacks or has turned off. Try a current browser, " +
      "or allow WebAssembly in this one's settings.",
  },
  csp: {
    title: "This site's security settings do not let the disk run.",
    advice: "Its Content-Security-Policy forbids compiling WebAssembly. If you host the page, add " +
      "'wasm-unsafe-eval' to script-src; otherwise tell whoever hosts it.",
  },
  missing: {
    title: "A file of the disk could not be loaded.",
    advice: "Check the connection and reload the page. If you host the page, check that every file of the " +
      "folder was copied.",
  },
  corrupt: {
    title: "A file of the disk is damaged.",
    advice: "Reload the page. If you host the page, copy the folder's files again, in binary mode.",
  },
  stalled: {
    title: "The disk did not start.",
    advice: "Reload the page. If it happens again, try another browser.",
  },
  crash: {
    title: "The disk stopped because of an error in the program.",
    advice: "Reload the page to start it again; your colours are kept.",
  },
};

// How long the download may go without a byte before the page says so.
const STALL_AFTER_MS = 8000;
const STALL_ADVICE = "Nothing has arrived for a while: the connection may be slow or down. " +
  "The page keeps waiting; check the connection, or reload the page to try again.";

export const body = document.body;
const statusLine = document.getElementById("status");
const failureBox = document.getElementById("failure");
let failed = false;
let progress = "";
let stallTimer = 0;
let stalled = false;

function showStatus() {
  if (failed) return;
  statusLine.textContent = "Loading the poetry disk\u2026" + (progress ? " " + progress : "") +
    (stalled ? " " + STALL_ADVICE : "");
}

// The download moved on: `detail` is a short progress text or empty. The
// stall timer runs from the first request to the last byte.
export function showLoading(detail) {
  progress = detail || "";
  stalled = false;
  delete body.dataset.stalled;
  clearTimeout(stallTimer);
  stallTimer = setTimeout(function () {
    stalled = true;
    body.dataset.stalled = "true";
    showStatus();
  }, STALL_AFTER_MS);
  showStatus();
}

// Everything has arrived: from here on a start that hangs is a failure of its own.
export function stopStallWatch() {
  clearTimeout(stallTimer);
  stalled = false;
  delete body.dataset.stalled;
}

export function hideLoading() {
  stopStallWatch();
  statusLine.textContent = "";
  statusLine.hidden = true;
}

// Says why the disk cannot go on; the first failure is the one shown.
export function fail(kind, file) {
  if (failed) return;
  failed = true;
  const failure = FAILURES[kind] || FAILURES.crash;
  hideLoading();
  failureBox.textContent = "";
  const title = document.createElement("p");
  title.className = "failure-title";
  title.textContent = failure.title + (file ? " (" + file + ")" : "");
  const advice = document.createElement("p");
  advice.textContent = failure.advice;
  failureBox.append(title, advice);
  failureBox.hidden = false;
  body.dataset.failure = kind;
  body.dataset.state = "failed";
}

export function hasFailed() { return failed; }
