// Touch: on a touch screen the disk's keys are buttons; those the current
// screen takes come first, with what they do there. A tap on a menu line
// sends its number; a swipe to the left sends Space where Space turns the
// page; after the end a touch anywhere sends Enter. The break key asks for
// a long press, since it ends the program at once. Touches only ever send
// the keys the programs define.

import { touchUsed } from "./inputMode.js";
import { MODIFIER_CTRL, sendBreak, sendKey } from "./keys.js";
import { canvas, COLUMNS, ROWS } from "./screen.js";
import { currentScreen, diskEnded, entryCount, entryName, menuEntryAt, swipeTurnsPage } from "./screens.js";
import { allowSound } from "./speaker.js";

const SWIPE_LEAST_PX = 40;
const TAP_MOST_PX = 12;
const CLICK_AFTER_TOUCH_MS = 1000;
const LONG_PRESS_MS = 600;
const BREAK_ID = "Break";

// id, the key and physical key sent, modifiers, the key's cap.
const TOUCH_KEYS = [
  ["Space", " ", "Space", 0, "Space"],
  ["Enter", "Enter", "Enter", 0, "Enter"],
  ["Escape", "Escape", "Escape", 0, "Esc"],
  ["F1", "F1", "F1", 0, "F1"],
  ["F2", "F2", "F2", 0, "F2"],
  ["F3", "F3", "F3", 0, "F3"],
  ["ArrowUp", "ArrowUp", "ArrowUp", 0, "\u2191"],
  ["ArrowDown", "ArrowDown", "ArrowDown", 0, "\u2193"],
  ["ArrowLeft", "ArrowLeft", "ArrowLeft", 0, "\u2190"],
  ["ArrowRight", "ArrowRight", "ArrowRight", 0, "\u2192"],
  ["1", "1", "Digit1", 0, "1"],
  ["2", "2", "Digit2", 0, "2"],
  ["3", "3", "Digit3", 0, "3"],
  ["4", "4", "Digit4", 0, "4"],
  ["5", "5", "Digit5", 0, "5"],
  ["6", "6", "Digit6", 0, "6"],
  ["7", "7", "Digit7", 0, "7"],
  ["y", "y", "KeyY", 0, "y"],
  ["N", "N", "KeyN", 0, "N"],
  [BREAK_ID, "c", "KeyC", MODIFIER_CTRL, "Ctrl-C"],
];
const BREAK_HINT = "Hold to break";

// What the keys do on each screen the programs name, in the order shown.
const PAGER_KEYS = [["Space", "Next page"], ["Escape", "Back to menu"], ["F1", "Key bar"]];
const SCREEN_KEYS = {
  "ended": [["Enter", "Start again"]],
  "sela": [["Space", "Next page"], [BREAK_ID, "Leave"]],
  "ombrela": [["Space", "Back to menu"], [BREAK_ID, "Leave"]],
  "exit question": [["y", "Yes, exit"], ["Enter", "No, stay"]],
  "not saved": [["Enter", "OK"]],
  "missing document": [["Enter", "OK"]],
  "help": [["Space", "Close help"]],
  "notice": [["Space", "Close notice"]],
  "setup question": [["y", "Yes, colour"], ["N", "No colour"]],
  "colour choice": [["F1", "Print colour"], ["F2", "Background"], ["Enter", "Keep colours"]],
  "pager key bar": PAGER_KEYS,
  "pager": PAGER_KEYS,
};
const MENU_KEYS = [["ArrowUp", "Up"], ["ArrowDown", "Down"], ["Enter", "Open"], ["F1", "Help"],
  ["F2", "Colours"], ["F3", "Notice"], ["Escape", "Exit"]];

export const touchKeys = document.getElementById("touch-keys");
const buttons = {};
let arrangedFor = null;

// The keys the screen takes, with their meaning there.
function keysOf(screen) {
  if (screen.name !== "menu") return SCREEN_KEYS[screen.name] || [];
  const entries = [];
  for (let entry = 1; entry <= entryCount(); ++entry) entries.push([String(entry), entryName(entry)]);
  return entries.concat(MENU_KEYS);
}

// Every meaning a key can have, for the layout to make room for.
export function everyMeaning() {
  const meanings = [BREAK_HINT];
  for (const name of Object.keys(SCREEN_KEYS)) for (const [, meaning] of SCREEN_KEYS[name]) meanings.push(meaning);
  for (const [, meaning] of keysOf({ name: "menu" })) meanings.push(meaning);
  return meanings;
}

export function everyCap() { return TOUCH_KEYS.map(function (key) { return key[4]; }); }

function pressTouchKey(id) {
  const definition = TOUCH_KEYS.find(function (key) { return key[0] === id; });
  if (!definition) return;
  allowSound();
  sendKey(definition[1], definition[2], definition[3]);
}

// The break key ends the program at once: a tap only says to hold it.
function watchBreakKey(button) {
  let timer = 0;
  const meaning = button.querySelector(".meaning");
  const release = function () {
    clearTimeout(timer);
    timer = 0;
    button.classList.remove("holding");
  };
  button.addEventListener("pointerdown", function (event) {
    if (event.pointerType === "mouse") return;  // a mouse's click is deliberate enough
    event.preventDefault();
    touchUsed();
    button.classList.add("holding");
    timer = setTimeout(function () {
      timer = 0;
      button.classList.remove("holding");
      allowSound();
      sendBreak();
    }, LONG_PRESS_MS);
  });
  button.addEventListener("pointerup", function () {
    if (timer) meaning.textContent = BREAK_HINT;
    release();
  });
  button.addEventListener("pointercancel", release);
  button.addEventListener("pointerleave", release);
}

export function makeTouchKeys() {
  for (const [id, , , , cap] of TOUCH_KEYS) {
    const button = document.createElement("button");
    button.type = "button";
    button.tabIndex = -1;  // Tab is a key of the disk, not a way through the page
    button.dataset.key = id;
    const capText = document.createElement("span");
    capText.className = "cap";
    capText.textContent = cap;
    const meaning = document.createElement("span");
    meaning.className = "meaning";
    button.append(capText, meaning);
    buttons[id] = button;
    touchKeys.append(button);
  }
  watchBreakKey(buttons[BREAK_ID]);
  let lastPress = -Infinity;
  touchKeys.addEventListener("pointerdown", function (event) {
    const button = event.target.closest("button[data-key]");
    if (!button) return;
    event.preventDefault();
    if (event.pointerType === "touch") touchUsed();
    lastPress = performance.now();
    if (button.dataset.key === BREAK_ID && event.pointerType !== "mouse") return;
    pressTouchKey(button.dataset.key);
  });
  // A screen reader or switch access activates a button with a click alone.
  // The click that follows a press is not another press, even when the
  // keys have moved under the finger meanwhile (a new screen reorders them).
  // A touch's own click is none of these: it may land on a key that the
  // touch's first showing of the keys moved under the finger.
  touchKeys.addEventListener("click", function (event) {
    const button = event.target.closest("button[data-key]");
    if (!button || event.pointerType === "touch" || event.pointerType === "pen") return;
    if (performance.now() - lastPress < CLICK_AFTER_TOUCH_MS) return;
    pressTouchKey(button.dataset.key);
  });
}

// Puts the keys the screen takes first, with their meaning there; the
// others follow, dimmed; the break key always last, apart from the rest.
export function arrangeTouchKeys() {
  const screen = currentScreen();
  if (arrangedFor === screen.name) return;
  arrangedFor = screen.name;
  const keys = keysOf(screen);
  const meanings = new Map(keys);
  const order = keys.map(function (key) { return key[0]; }).filter(function (id) { return id !== BREAK_ID; });
  for (const [id] of TOUCH_KEYS) if (!meanings.has(id) && id !== BREAK_ID) order.push(id);
  order.push(BREAK_ID);
  for (const id of order) {
    const button = buttons[id];
    button.querySelector(".meaning").textContent = meanings.get(id) || "";
    button.classList.toggle("other", !meanings.has(id));
    touchKeys.append(button);
  }
  touchKeys.dataset.screen = screen.name;
}

// The cell under a point of the page, counted from 1.
function cellUnder(clientX, clientY) {
  const box = canvas.getBoundingClientRect();
  const picture = (canvas.dataset.picture || "").split(" ").map(Number);
  const scale = box.width / canvas.width;
  const left = box.left + (picture[0] || 0) * scale;
  const top = box.top + (picture[1] || 0) * scale;
  const width = (picture[2] || canvas.width) * scale;
  const height = (picture[3] || canvas.height) * scale;
  return {
    x: Math.floor(((clientX - left) / width) * COLUMNS) + 1,
    y: Math.floor(((clientY - top) / height) * ROWS) + 1,
  };
}

// Swipes and taps on `surface` (the screen, or the reading view): a swipe
// to the left turns the page; `onTap(event)` takes a tap.
export function watchSwipes(surface, onTap) {
  let start = null;
  surface.addEventListener("pointerdown", function (event) {
    allowSound();
    if (event.pointerType === "touch") touchUsed();
    start = { x: event.clientX, y: event.clientY, id: event.pointerId };
  });
  surface.addEventListener("pointercancel", function () { start = null; });
  surface.addEventListener("pointerup", function (event) {
    if (!start || start.id !== event.pointerId) return;
    const dx = event.clientX - start.x;
    const dy = event.clientY - start.y;
    start = null;
    if (dx <= -SWIPE_LEAST_PX && Math.abs(dx) > 1.5 * Math.abs(dy)) {
      if (swipeTurnsPage()) sendKey(" ", "Space", 0);
      return;
    }
    if (Math.abs(dx) <= TAP_MOST_PX && Math.abs(dy) <= TAP_MOST_PX && onTap) onTap(event);
  });
}

export function watchScreenGestures() {
  // A touch anywhere brings the keys back; after the end it starts the
  // disk again, as the end notice says (the keys send their own).
  document.addEventListener("pointerdown", function (event) {
    if (event.pointerType === "touch") touchUsed();
  }, true);
  document.addEventListener("pointerup", function (event) {
    if (!diskEnded() || event.target.closest("button")) return;
    event.preventDefault();
    allowSound();
    sendKey("Enter", "Enter", 0);
  });
  watchSwipes(canvas, function (event) {
    const cell = cellUnder(event.clientX, event.clientY);
    const entry = menuEntryAt(cell.x, cell.y);
    if (entry !== null) sendKey(String(entry), "Digit" + entry, 0);
  });
}
