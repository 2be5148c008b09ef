// --- Touch ------------------------------------------------------------------------
//
// On a touch screen the disk's keys are buttons: those the current screen
// takes come first, with what they do there. A tap on a menu line sends its
// number; a swipe to the left sends Space where Space turns the page.
// Touches only ever send keys.

const SWIPE_LEAST_PX = 40;
const TAP_MOST_PX = 12;
const CLICK_AFTER_TOUCH_MS = 1000;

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
  ["Break", "c", "KeyC", MODIFIER_CTRL, "Ctrl-C"],
];

const coarsePointer = window.matchMedia ? window.matchMedia("(pointer: coarse)") : null;
let touchInUse = !!(coarsePointer && coarsePointer.matches);
let keyboardInUse = false;
let arrangedFor = null;
const buttons = {};

function touchKeysShown() { return touchInUse && !keyboardInUse; }

function keyboardUsed() {
  if (keyboardInUse) return;
  keyboardInUse = true;
  if (touchInUse) queueLayout();
}

function touchUsed() {
  if (touchInUse && !keyboardInUse) return;
  touchInUse = true;
  keyboardInUse = false;
  queueLayout();
}

function pressTouchKey(id) {
  const definition = TOUCH_KEYS.find(function (key) { return key[0] === id; });
  if (!definition) return;
  allowSound();
  sendKey(definition[1], definition[2], definition[3]);
}

function makeTouchKeys() {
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
  let lastPress = -Infinity;
  touchKeys.addEventListener("pointerdown", function (event) {
    const button = event.target.closest("button[data-key]");
    if (!button) return;
    event.preventDefault();
    if (event.pointerType === "touch") touchUsed();
    lastPress = performance.now();
    pressTouchKey(button.dataset.key);
  });
  // A screen reader or switch access activates a button with a click alone.
  // The click that follows a press is not another press, even when the
  // keys have moved under the finger meanwhile (a new screen reorders them).
  touchKeys.addEventListener("click", function (event) {
    const button = event.target.closest("button[data-key]");
    if (!button) return;
    if (performance.now() - lastPress < CLICK_AFTER_TOUCH_MS) return;
    pressTouchKey(button.dataset.key);
  });
}

// Puts the keys the screen takes first, with their meaning there; the
// others follow, dimmed.
function arrangeTouchKeys() {
  const screen = currentScreen();
  if (arrangedFor === screen.name) return;
  arrangedFor = screen.name;
  const meanings = new Map(screen.keys);
  const order = screen.keys.map(function (key) { return key[0]; });
  for (const [id] of TOUCH_KEYS) if (!meanings.has(id)) order.push(id);
  for (const id of order) {
    const button = buttons[id];
    const meaning = meanings.get(id) || "";
    button.querySelector(".meaning").textContent = meaning;
    button.classList.toggle("other", !meanings.has(id));
    touchKeys.append(button);
  }
  touchKeys.dataset.screen = screen.name;
}

// The cell under a point of the page, counted from 1.
function cellUnder(clientX, clientY) {
  const box = canvas.getBoundingClientRect();
  return {
    x: Math.floor(((clientX - box.left) / box.width) * COLUMNS) + 1,
    y: Math.floor(((clientY - box.top) / box.height) * ROWS) + 1,
  };
}

function watchScreenGestures() {
  // A touch anywhere on the page brings the keys back.
  document.addEventListener("pointerdown", function (event) {
    if (event.pointerType === "touch") touchUsed();
  }, true);
  let start = null;
  canvas.addEventListener("pointerdown", function (event) {
    allowSound();
    if (event.pointerType === "touch") touchUsed();
    start = { x: event.clientX, y: event.clientY, id: event.pointerId };
  });
  canvas.addEventListener("pointercancel", function () { start = null; });
  canvas.addEventListener("pointerup", function (event) {
    if (!start || start.id !== event.pointerId) return;
    const dx = event.clientX - start.x;
    const dy = event.clientY - start.y;
    start = null;
    if (dx <= -SWIPE_LEAST_PX && Math.abs(dx) > 1.5 * Math.abs(dy)) {
      if (swipeTurnsPage()) sendKey(" ", "Space", 0);
      return;
    }
    if (Math.abs(dx) > TAP_MOST_PX || Math.abs(dy) > TAP_MOST_PX) return;
    // After the end, a touch or click on the screen starts the disk again.
    if (diskEnded) {
      event.preventDefault();
      sendKey("Enter", "Enter", 0);
      return;
    }
    const cell = cellUnder(event.clientX, event.clientY);
    const entry = menuEntryAt(cell.x, cell.y);
    if (entry !== null) sendKey(String(entry), "Digit" + entry, 0);
  });
}
