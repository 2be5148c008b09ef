// --- The text copy ------------------------------------------------------------
//
// The screen's text for screen readers and for copying a poem (select all,
// then copy): the reading text as a reader would copy it, without the
// frames' lines and blocks, and without trailing blanks. A new window or
// page is announced politely once the program waits for the next key, not
// at every cursor move; on the main menu, a move of the highlight announces the
// entry now chosen.

// The program waits for a key again once it has answered the last one; a
// short wait more lets a key read straight after another pass.
const ANNOUNCE_SETTLE_MS = 150;
// Shades, box lines and blocks of code page 437: drawing, not text.
const FIRST_DRAWING_CODE = 176;
const LAST_DRAWING_CODE = 223;

const textCopy = document.getElementById("screen-text");
const announcer = document.getElementById("announcer");

let copiedLines = [];
let announcedLines = [];
let announcedEntry = null;
let announceTimer = 0;
// A key went to the program (or it started) since the last announcement.
let announcePending = true;

function readingLines(frame) {
  const lines = [];
  for (let row = 0; row < ROWS; ++row) {
    let line = "";
    for (let column = 0; column < COLUMNS; ++column) {
      const code = frame[(row * COLUMNS + column) * 2];
      line += code >= FIRST_DRAWING_CODE && code <= LAST_DRAWING_CODE ? " " : CODE_PAGE_TEXT[code];
    }
    lines.push(line.replace(/\s+$/, ""));
  }
  return lines;
}

function joinReading(lines) {
  let first = 0;
  let last = lines.length;
  while (first < last && lines[first] === "") ++first;
  while (last > first && lines[last - 1] === "") --last;
  return lines.slice(first, last).join("\n");
}

function updateTextCopy(frame) {
  const lines = readingLines(frame);
  const text = joinReading(lines);
  if (text !== joinReading(copiedLines)) textCopy.textContent = text;
  copiedLines = lines;
}

// The program waits for a key: what it drew since the last key is its
// whole answer, however long it took (a save to slow storage, a pause).
function announceWhenSettled() {
  if (!announcePending) return;
  clearTimeout(announceTimer);
  announceTimer = setTimeout(announceScreen, ANNOUNCE_SETTLE_MS);
}

// The lines that changed since the last announcement, or the whole screen
// when most of it is new.
function announceScreen() {
  announcePending = false;
  const changed = [];
  for (let row = 0; row < ROWS; ++row) {
    if (copiedLines[row] !== announcedLines[row]) changed.push(copiedLines[row]);
  }
  announcedLines = copiedLines;
  const entry = highlightedMenuEntry();
  const text = joinReading(changed.map(function (line) { return line.trim(); }));
  if (text !== "") {
    announcer.textContent = text;
  } else if (entry !== null && entry !== announcedEntry) {
    announcer.textContent = menuEntryLabel(entry);
  }
  announcedEntry = entry;
}

// A key was handed to the program, or it started: what it shows next is
// worth announcing.
function expectNewScreen() {
  announcePending = true;
  clearTimeout(announceTimer);
}
