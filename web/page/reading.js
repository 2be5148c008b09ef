// The reading view: the text on the screen now in a readable font, as lines
// of verse that wrap with a hanging indent, black on white or in the
// screen's colours, in place of the screen; the program runs on underneath
// as before and its keys and swipes turn the pages. Its text can be
// selected and copied (Ctrl+A and Ctrl+C stay the page's there), the Copy
// button copies the screen's text, and printing prints it, one screen to a
// sheet. On a phone held upright it is offered at first sight.

import { readingViewShown, showReadingView } from "./layout.js";
import { cells, COLUMNS, cssColour, ROWS } from "./screen.js";
import { body } from "./status.js";
import { screenText, textLines } from "./textCopy.js";
import { watchSwipes } from "./touch.js";

// Narrower than this, upright, the screen's cells are too small to read.
const OFFER_BELOW_PX = 600;
const NOTE_KEPT_MS = 4000;
const CLICK_AFTER_TOUCH_MS = 1000;
// Continued lines of a verse stand this many characters further in.
const HANGING_INDENT_CH = 2;

const toggle = document.getElementById("reading-toggle");
const copyButton = document.getElementById("copy-text");
const coloursButton = document.getElementById("reading-colours");
const note = document.getElementById("controls-note");
const panel = document.getElementById("reading");
const text = document.getElementById("reading-text");
const textCopy = document.getElementById("screen-text");
let screenColours = false;
let noteTimer = 0;

function say(words) {
  note.textContent = words;
  clearTimeout(noteTimer);
  noteTimer = setTimeout(function () { note.textContent = ""; }, NOTE_KEPT_MS);
}

// The colours most of the screen's text is written in: { foreground, background }.
function textColours() {
  const counts = new Map();
  for (let index = 0; index < COLUMNS * ROWS; ++index) {
    const code = cells[index * 2];
    if (code === 32 || code === 0 || code === 255 || (code >= 176 && code <= 223)) continue;
    const attribute = cells[index * 2 + 1] & 0x7f;
    counts.set(attribute, (counts.get(attribute) || 0) + 1);
  }
  let best = 0x07;
  let most = 0;
  for (const [attribute, count] of counts) {
    if (count > most) {
      best = attribute;
      most = count;
    }
  }
  return { foreground: best & 0x0f, background: (best >> 4) & 0x07 };
}

function paintColours() {
  const colours = textColours();
  const readable = screenColours && colours.foreground !== colours.background;
  panel.style.color = readable ? cssColour(colours.foreground) : "";
  panel.style.backgroundColor = readable ? cssColour(colours.background) : "";
}

// The screen's lines as the view shows them: indentation kept, less what
// every line shares, each line wrapping under its own start.
export function renderReadingText() {
  const lines = textLines();
  let shared = Infinity;
  for (const line of lines) if (line.trim()) shared = Math.min(shared, line.length - line.trimStart().length);
  if (shared === Infinity) shared = 0;
  const shown = [];
  for (const line of lines) {
    const element = document.createElement("p");
    const body = line.trimStart();
    const indent = line.length - body.length - shared;
    element.className = body ? "line" : "line blank";
    element.textContent = body;
    // A deep indent (a signature set far right) keeps most of the line's room.
    if (indent > 0) element.style.paddingLeft = "min(" + (indent + HANGING_INDENT_CH) + "ch, 40%)";
    shown.push(element);
  }
  text.replaceChildren.apply(text, shown);
  if (readingViewShown()) paintColours();
}

function setView(shown) {
  showReadingView(shown);
  toggle.setAttribute("aria-pressed", String(shown));
  toggle.classList.remove("offered");
  coloursButton.hidden = !shown;
  panel.hidden = !shown;
  // Screen readers meet the text once: in the view while it shows.
  if (shown) textCopy.setAttribute("aria-hidden", "true");
  else textCopy.removeAttribute("aria-hidden");
  body.dataset.view = shown ? "reading" : "screen";
  if (shown) paintColours();
}

export function toggleReadingView() { setView(!readingViewShown()); }

export function selectReadingText() {
  const range = document.createRange();
  range.selectNodeContents(text);
  const selection = window.getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
}

// Copies the screen's text, by the clipboard's own call where the browser
// allows it, else by a selection the browser copies.
function copyText() {
  const words = screenText();
  const copiedBySelection = function () {
    const holder = document.createElement("textarea");
    holder.value = words;
    holder.setAttribute("readonly", "");
    holder.className = "for-screen-readers";
    document.body.append(holder);
    holder.select();
    let done = false;
    try {
      done = document.execCommand("copy");
    } catch (error) {
      done = false;
    }
    holder.remove();
    return done;
  };
  const report = function (done) { say(done ? "Copied the text on the screen." : "Could not copy: select the text and copy it."); };
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(words).then(function () { report(true); }, function () { report(copiedBySelection()); });
  } else {
    report(copiedBySelection());
  }
}

// Offered at first sight where the screen's cells are too small to read:
// a narrow window held upright, as a phone's.
function offerOnSmallScreens() {
  const width = document.documentElement.clientWidth || window.innerWidth;
  const height = document.documentElement.clientHeight || window.innerHeight;
  if (width >= height || width >= OFFER_BELOW_PX) return;
  toggle.classList.add("offered");
  say("Small screen: the reading view shows the text larger.");
}

// A control acts as the finger touches it, as the touch keys do (the first
// touch may bring the keys and move the controls before a click would
// come), and on a click from a mouse, the keyboard or a screen reader. A
// click leaves the keyboard's focus where it was, so that the next key
// still reaches the disk.
function onPress(button, action) {
  let touched = -Infinity;
  button.addEventListener("pointerdown", function (event) {
    if (event.pointerType === "mouse") return;
    event.preventDefault();
    touched = performance.now();
    action();
  });
  button.addEventListener("mousedown", function (event) { event.preventDefault(); });
  button.addEventListener("click", function (event) {
    if (event.pointerType === "touch" || event.pointerType === "pen") return;
    if (performance.now() - touched > CLICK_AFTER_TOUCH_MS) action();
  });
}

export function startReadingView() {
  onPress(toggle, toggleReadingView);
  onPress(copyButton, copyText);
  onPress(coloursButton, function () {
    screenColours = !screenColours;
    coloursButton.setAttribute("aria-pressed", String(screenColours));
    paintColours();
  });
  watchSwipes(panel, null);
  setView(false);
  offerOnSmallScreens();
}
