// --- Which screen shows ---------------------------------------------------------
//
// A guess, from the texts on the screen and the program the menu started,
// at the keys the current screen takes, so the touch keys can put those
// first and say what they do there. Only a hint to the page: the program
// never hears of it, and every key still goes to the program as it is.

const MENU_BOX_LEFT = 18;     // the menu box's interior, screen columns
const MENU_BOX_RIGHT = 61;
const MENU_ENTRY_COLUMN = 27; // where the entries' labels begin
const MENU_ENTRIES = ["Aldoria", "Lumeris1", "Lumeris2", "Vanto", "Norvak", "Selantara", "Dereduze"];
const HIGHLIGHT_BACKGROUND = 4;

let runningProgram = "";
let diskEnded = false;

// The screen row of menu entry n (1 to 7).
function menuEntryRow(entry) { return 4 + 2 * entry; }

function menuEntryLabel(entry) { return entry + ". " + MENU_ENTRIES[entry - 1]; }

function cellAt(x, y) {
  const at = ((y - 1) * COLUMNS + (x - 1)) * 2;
  return { code: cells[at], attribute: cells[at + 1] };
}

function screenHas(text) {
  return copiedLines.some(function (line) { return line.indexOf(text) >= 0; });
}

// The reading window's frame: the pager's page, the help and the setup's
// explanation are drawn in it.
function readingWindowShown() {
  return cellAt(1, 1).code === 201 && cellAt(79, 25).code === 188 && cellAt(79, 1).code === 187;
}

const ENTRY_KEYS = MENU_ENTRIES.map(function (name, index) { return [String(index + 1), name]; });

// Screens in the order they are tried, with the keys each takes and what
// they do there. A started program comes before any text, a window over
// the menu before the menu.
const SCREENS = [
  { name: "ended", shows: function () { return diskEnded; }, keys: [["Enter", "Start again"]] },
  { name: "viewer", shows: function () { return runningProgram === "Sela.exe"; },
    keys: [["Space", "Next page"], ["Break", "Leave"]] },
  { name: "ombrela", shows: function () { return runningProgram === "Ombrela.exe"; },
    keys: [["Space", "Back to menu"], ["Break", "Leave"]] },
  { name: "exit question", shows: function () { return screenHas("Are you sure you want to exit?"); },
    keys: [["y", "Yes, exit"], ["Enter", "No, stay"]] },
  { name: "not saved", shows: function () { return screenHas("Your colours could not be saved"); },
    keys: [["Enter", "OK"]] },
  { name: "missing", shows: function () { return screenHas("This poetry collection is NOT present"); },
    keys: [["Enter", "OK"]] },
  { name: "help", shows: function () { return screenHas("Press SPACE BAR when ready"); },
    keys: [["Space", "Close help"]] },
  { name: "notice", shows: function () { return screenHas("This program and the collection of poetry"); },
    keys: [["Space", "Close notice"]] },
  { name: "setup question", shows: function () { return screenHas("Do you have a color screen?"); },
    keys: [["y", "Yes, colour"], ["N", "No colour"]] },
  { name: "colour choice", shows: function () { return screenHas("By pressing F1 you can change the colour"); },
    keys: [["F1", "Print colour"], ["F2", "Background"], ["Enter", "Keep colours"]] },
  { name: "pager key bar", shows: function () { return screenHas("SPACEBAR - Next Page"); },
    keys: [["Space", "Next page"], ["Escape", "Back to menu"], ["F1", "Key bar"]] },
  { name: "menu", shows: function () { return screenHas("Select by number or use arrow keys."); },
    keys: ENTRY_KEYS.concat([["ArrowUp", "Up"], ["ArrowDown", "Down"], ["Enter", "Open"], ["F1", "Help"],
      ["F2", "Colours"], ["F3", "Notice"], ["Escape", "Exit"]]) },
  { name: "pager", shows: readingWindowShown,
    keys: [["Space", "Next page"], ["Escape", "Back to menu"], ["F1", "Key bar"]] },
];

function currentScreen() {
  for (const screen of SCREENS) {
    if (screen.shows()) return screen;
  }
  return { name: "other", keys: [] };
}

// The entry shown on red while the menu is up, or null.
function highlightedMenuEntry() {
  if (!presented || currentScreen().name !== "menu") return null;
  for (let entry = 1; entry <= MENU_ENTRIES.length; ++entry) {
    if (((cellAt(MENU_ENTRY_COLUMN, menuEntryRow(entry)).attribute >> 4) & 7) === HIGHLIGHT_BACKGROUND) return entry;
  }
  return null;
}

// The menu entry whose line is at cell (x, y) while the menu is up, or null.
function menuEntryAt(x, y) {
  if (currentScreen().name !== "menu" || x < MENU_BOX_LEFT || x > MENU_BOX_RIGHT) return null;
  for (let entry = 1; entry <= MENU_ENTRIES.length; ++entry) {
    if (menuEntryRow(entry) === y) return entry;
  }
  return null;
}

// Screens on which a swipe to the left turns the page.
function swipeTurnsPage() {
  const name = currentScreen().name;
  return name === "pager" || name === "pager key bar" || name === "viewer";
}
