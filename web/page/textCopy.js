// The screen's text: for screen readers, for the reading view, for copying
// and printing a poem. It is the text as a reader would copy it, without
// the frames' lines and blocks and without trailing blanks. A new window
// or page is announced politely once the program waits for the next key,
// not at every cursor move, and the announcement is taken back soon after,
// so that a reader going through the page meets the text once, in the copy;
// on the main menu, a move of the highlight announces the entry now chosen.

import { CODE_PAGE_TEXT } from "./generated/font.mjs";
import { COLUMNS, ROWS } from "./screen.js";
import { highlightedMenuEntry, menuEntryLabel } from "./screens.js";

// The program waits for a key again once it has answered the last one; a
// short wait more lets a key read straight after another pass.
const ANNOUNCE_SETTLE_MS = 150;
// Long enough for a screen reader to have taken the announcement.
const ANNOUNCE_KEPT_MS = 1000;
// Shades, box lines and blocks of code page 437: drawing, not text.
const FIRST_DRAWING_CODE = 176;
const LAST_DRAWING_CODE = 223;
// The PC's picture of the Enter key: a left arrow and a box corner.
const ENTER_ARROW = 27;
const ENTER_CORNER = 217;

const textCopy = document.getElementById("screen-text");
const announcer = document.getElementById("announcer");

let copiedLines = [];
let announcedLines = [];
let announcedEntry = null;
let announceTimer = 0;
let clearTimer = 0;
let changeListener = null;
// A key went to the program (or it started) since the last announcement.
let announcePending = true;

function readingLines(frame) {
  const lines = [];
  for (let row = 0; row < ROWS; ++row) {
    let line = "";
    for (let column = 0; column < COLUMNS; ++column) {
      const code = frame[(row * COLUMNS + column) * 2];
      if (code === ENTER_ARROW && column + 1 < COLUMNS && frame[(row * COLUMNS + column + 1) * 2] === ENTER_CORNER) {
        line += "Enter";
        ++column;
        continue;
      }
      line += code >= FIRST_DRAWING_CODE && code <= LAST_DRAWING_CODE ? " " : CODE_PAGE_TEXT[code];
    }
    lines.push(line.replace(/\s+$/, ""));
  }
  return lines;
}

// The lines that hold the text, without the blank ones around them.
export function textLines(lines = copiedLines) {
  let first = 0;
  let last = lines.length;
  while (first < last && lines[first] === "") ++first;
  while (last > first && lines[last - 1] === "") --last;
  return lines.slice(first, last);
}

export function screenText() { return textLines().join("\n"); }

// `listener()` is called when the text on the screen changes.
export function onTextChange(listener) { changeListener = listener; }

export function updateTextCopy(frame) {
  const lines = readingLines(frame);
  const changed = textLines(lines).join("\n") !== screenText();
  copiedLines = lines;
  if (!changed) return;
  textCopy.textContent = screenText();
  if (changeListener) changeListener();
}

// The program waits for a key: what it drew since the last key is its
// whole answer, however long it took (a save to slow storage, a pause).
export function announceWhenSettled() {
  if (!announcePending) return;
  clearTimeout(announceTimer);
  announceTimer = setTimeout(announceScreen, ANNOUNCE_SETTLE_MS);
}

function announce(text) {
  announcer.textContent = text;
  clearTimeout(clearTimer);
  clearTimer = setTimeout(function () { announcer.textContent = ""; }, ANNOUNCE_KEPT_MS);
}

// The lines that changed since the last announcement, or the whole screen
// when most of it is new.
function announceScreen() {
  announcePending = false;
  // Which of the program's waits the announcement answered.
  announcer.dataset.considered = document.body.dataset.programWaits || "0";
  const changed = [];
  for (let row = 0; row < ROWS; ++row) {
    if (copiedLines[row] !== announcedLines[row]) changed.push(copiedLines[row]);
  }
  announcedLines = copiedLines;
  const entry = highlightedMenuEntry();
  const text = textLines(changed.map(function (line) { return line.trim(); })).join("\n");
  if (text !== "") {
    announce(text);
  } else if (entry !== null && entry !== announcedEntry) {
    announce(menuEntryLabel(entry));
  }
  announcedEntry = entry;
}

// A key was handed to the program, or it started: what it shows next is
// worth announcing.
export function expectNewScreen() {
  announcePending = true;
  clearTimeout(announceTimer);
}
