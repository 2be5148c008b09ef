// Keys: every keydown goes to the module, which maps it to the PC's key
// codes and says whether the page should keep it from the browser. The
// page keeps two for itself: the reading view's key, which the disk does
// not use, and, in the reading view, the selection's Ctrl+A and Ctrl+C.
// A key from a real keyboard hides the touch keys until the next touch.

import { keyboardUsed } from "./inputMode.js";
import { allowSound } from "./speaker.js";
import { hasFailed } from "./status.js";
import { announceWhenSettled, expectNewScreen } from "./textCopy.js";

const encoder = new TextEncoder();
// Longer than any key's name: such text is no key the disk knows.
const LONGEST_KEY_NAME = 24;
export const MODIFIER_SHIFT = 1;
export const MODIFIER_CTRL = 2;
export const MODIFIER_ALT = 4;
export const MODIFIER_META = 8;
// The reading view's key: no program of the disk uses it.
export const READING_VIEW_KEY = "F9";

let keyWaiter = null;
let waitWatchers = [];
let waits = 0;
let Module = null;
let pageKeys = null;

// The module whose keys these are, once it is there.
export function useModule(module) { Module = module; }

// `handlers` take the page's own keys: { toggleReadingView(), readingViewShown(), selectReadingText() }.
export function usePageKeys(handlers) { pageKeys = handlers; }

// The program waits for a key: it has worked off every key it had.
export function nextKey() {
  ++waits;
  document.body.dataset.programWaits = String(waits);
  announceWhenSettled();
  const watchers = waitWatchers;
  waitWatchers = [];
  for (const watcher of watchers) watcher();
  return new Promise(function (resolve) { keyWaiter = resolve; });
}

// Resolves the next time the program waits for a key.
export function whenProgramWaits() {
  return new Promise(function (resolve) { waitWatchers.push(resolve); });
}

// True while the program waits for a key and none is on its way.
export function programWaiting() { return keyWaiter !== null; }

function wakeProgram() {
  const waiter = keyWaiter;
  keyWaiter = null;
  if (waiter) waiter();
}

function writeName(text, at, room) {
  const bytes = text.length <= LONGEST_KEY_NAME ? encoder.encode(text) : new Uint8Array(0);
  const heap = Module.HEAPU8;
  const length = bytes.length < room ? bytes.length : 0;
  heap.set(bytes.subarray(0, length), at);
  heap[at + length] = 0;
}

// Hands one key to the module; true when the page keeps it from the browser.
export function sendKey(key, code, modifiers) {
  if (!Module || !Module.calledRun || hasFailed()) return false;
  const names = Module._web_key_names();
  const room = Module._web_key_name_room();
  writeName(key, names, room);
  writeName(code, names + room, room);
  const keep = Module._web_key_down(modifiers) !== 0;
  expectNewScreen();
  wakeProgram();
  return keep;
}

// The break key, as Ctrl-C.
export function sendBreak() { return sendKey("c", "KeyC", MODIFIER_CTRL); }

function textIsSelected() {
  const selection = window.getSelection();
  return selection && !selection.isCollapsed && String(selection).length > 0;
}

// The page's own keys; true when the key was one.
function pageKey(event, command) {
  if (!pageKeys) return false;
  if (event.key === READING_VIEW_KEY && !event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey) {
    pageKeys.toggleReadingView();
    return true;
  }
  if (!pageKeys.readingViewShown() || !command) return false;
  if (event.key === "a" || event.key === "A") {
    pageKeys.selectReadingText();
    return true;
  }
  return false;
}

document.addEventListener("keydown", function (event) {
  allowSound();
  if (event.isComposing || event.keyCode === 229) return;
  const command = event.ctrlKey || event.metaKey;
  // Ctrl-C over a selection copies it, as the text copy is there for.
  if (command && (event.key === "c" || event.key === "C") && textIsSelected()) return;
  if (pageKey(event, command)) {
    event.preventDefault();
    return;
  }
  const modifiers = (event.shiftKey ? MODIFIER_SHIFT : 0) | (event.ctrlKey ? MODIFIER_CTRL : 0) |
    (event.altKey ? MODIFIER_ALT : 0) | (event.metaKey ? MODIFIER_META : 0);
  if (event.isTrusted) keyboardUsed();
  if (sendKey(event.key, event.code, modifiers)) event.preventDefault();
});
