// --- Keys ---------------------------------------------------------------------------
//
// Every keydown goes to the module, which maps it to the PC's key codes and
// says whether the page should keep it from the browser. A key from a real
// keyboard hides the touch keys until the next touch.

const encoder = new TextEncoder();
// Longer than any key's name: such text is no key the disk knows.
const LONGEST_KEY_NAME = 24;
const MODIFIER_SHIFT = 1;
const MODIFIER_CTRL = 2;
const MODIFIER_ALT = 4;
const MODIFIER_META = 8;

let keyWaiter = null;

function nextKey() {
  announceWhenSettled();
  return new Promise(function (resolve) { keyWaiter = resolve; });
}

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
function sendKey(key, code, modifiers) {
  if (!Module.calledRun || hasFailed()) return false;
  const names = Module._web_key_names();
  const room = Module._web_key_name_room();
  writeName(key, names, room);
  writeName(code, names + room, room);
  const keep = Module._web_key_down(modifiers) !== 0;
  expectNewScreen();
  wakeProgram();
  return keep;
}

function textIsSelected() {
  const selection = window.getSelection();
  return selection && !selection.isCollapsed && String(selection).length > 0;
}

document.addEventListener("keydown", function (event) {
  allowSound();
  if (event.isComposing || event.keyCode === 229) return;
  // Ctrl-C over a selection copies it, as the text copy is there for.
  if ((event.ctrlKey || event.metaKey) && (event.key === "c" || event.key === "C") && textIsSelected()) return;
  const modifiers = (event.shiftKey ? MODIFIER_SHIFT : 0) | (event.ctrlKey ? MODIFIER_CTRL : 0) |
    (event.altKey ? MODIFIER_ALT : 0) | (event.metaKey ? MODIFIER_META : 0);
  if (event.isTrusted) keyboardUsed();
  if (sendKey(event.key, event.code, modifiers)) event.preventDefault();
});
