// Which screen shows, as the programs name it (console/web/PageLink.md),
// and where the main menu's entries stand, as the menu tells: the page
// reads no text of the screen to know where it is. Touch keys, taps, the
// address and the announcements follow from here.

// The menu's entries by number: { row, left, right, label, name }.
const menuEntries = [];
let shown = { name: "none", number: 0 };
// The document the pager shows (its menu entry) and its page, counted
// from 1 as the pager's pages come up; 0 while no document is open.
let pagerEntry = 0;
let pagerPage = 0;
let changeListener = null;

// The menu says where entry `entry` stands: its row, its first and last
// column, and its label ("1. Aldoria").
export function addMenuEntry(entry, row, left, right, label) {
  const name = label.replace(/^\d+\.\s*/, "").split(/\s+/)[0];
  menuEntries[entry] = { row: row, left: left, right: right, label: label, name: name };
}

// The program names the screen it shows from now on.
export function programShows(name, number, cameBack) {
  if (name === "pager" && !cameBack) {
    if (pagerEntry === number) {
      ++pagerPage;
    } else {
      pagerEntry = number;
      pagerPage = 1;
    }
  } else if (name !== "none" && name !== "pager" && name !== "pager key bar") {
    pagerEntry = 0;
    pagerPage = 0;
  }
  shown = { name: name, number: number };
  if (changeListener) changeListener();
}

export function onScreenChange(listener) { changeListener = listener; }

export function currentScreen() { return shown; }

// Where the reader is, as the address names it: the menu, a document's
// page, Sela's title (page 0) or page, Ombrela; null on the other screens
// (the colour setup, the end notice), which are no place to go back to.
export function currentPlace() {
  switch (shown.name) {
    case "menu": case "help": case "notice": case "exit question":
      return { kind: "menu" };
    case "pager": case "pager key bar":
      return { kind: "document", entry: pagerEntry, page: pagerPage };
    case "sela":
      return { kind: "sela", page: shown.number };
    case "ombrela":
      return { kind: "ombrela" };
    default:
      return null;
  }
}

// A collection's name as the menu labels it ("Aldoria", "Selantara").
export function entryName(entry) { return menuEntries[entry] ? menuEntries[entry].name : ""; }

export function entryCount() { return menuEntries.length - 1; }

export function menuEntryLabel(entry) { return menuEntries[entry] ? menuEntries[entry].label : String(entry); }

// The entry shown highlighted while the menu is up, or null.
export function highlightedMenuEntry() {
  return shown.name === "menu" && menuEntries[shown.number] ? shown.number : null;
}

// The menu entry whose line is at cell (x, y) while the menu is up, or null.
export function menuEntryAt(x, y) {
  if (shown.name !== "menu") return null;
  for (let entry = 1; entry < menuEntries.length; ++entry) {
    const line = menuEntries[entry];
    if (line && line.row === y && x >= line.left && x <= line.right) return entry;
  }
  return null;
}

// Screens on which a swipe to the left turns the page.
export function swipeTurnsPage() {
  return shown.name === "pager" || shown.name === "pager key bar" || shown.name === "sela";
}

export function diskEnded() { return shown.name === "ended"; }
