// The place in the address: "#aldoria" for a collection's first page and
// "#aldoria/3" for its third, "#selantara" for Sela's title and
// "#selantara/5" for its fifth page, "#dereduze" for Ombrela, nothing for
// the menu. It follows the reader: opening a document, Sela or Ombrela
// adds a history entry, turning a page replaces it, and going back to the
// menu takes it away again, so that Back from a document returns to the
// menu and Back from the menu leaves the disk. An address of a place
// (a reload, a shared link, Back and Forward) is reached by sending the
// program the keys a reader would press, quickly and without painting the
// frames between; the programs are deterministic given the keys, the date
// and the settings file, so the keys lead to the same page.

import { programWaiting, sendBreak, sendKey, whenProgramWaits } from "./keys.js";
import { holdPainting } from "./screen.js";
import { currentPlace, currentScreen, entryCount, entryName } from "./screens.js";

const SELA_ENTRY = 6;
const OMBRELA_ENTRY = 7;
const LAST_PAGE = 9999;
// More keys than any place needs: a way that does not arrive is given up.
const MOST_KEYS = 10000;

// The address's place: { kind, entry, page }, or null for the menu.
function placeOfAddress() {
  const found = /^#([a-z0-9]+)(?:\/(\d{1,4}))?$/.exec(decodeURIComponent(location.hash).toLowerCase());
  if (!found) return null;
  for (let entry = 1; entry <= entryCount(); ++entry) {
    if (entryName(entry).toLowerCase() !== found[1]) continue;
    const page = found[2] === undefined ? null : Math.min(LAST_PAGE, Number(found[2]));
    if (entry === SELA_ENTRY) return { kind: "sela", page: page === null ? 0 : page };
    if (entry === OMBRELA_ENTRY) return found[2] === undefined ? { kind: "ombrela" } : null;
    if (page === 0) return null;
    return { kind: "document", entry: entry, page: page === null ? 1 : page };
  }
  return null;
}

function addressOf(place) {
  if (!place || place.kind === "menu") return "";
  if (place.kind === "sela") return "#" + entryName(SELA_ENTRY).toLowerCase() + (place.page ? "/" + place.page : "");
  if (place.kind === "ombrela") return "#" + entryName(OMBRELA_ENTRY).toLowerCase();
  return "#" + entryName(place.entry).toLowerCase() + (place.page > 1 ? "/" + place.page : "");
}

function samePlace(a, b) { return addressOf(a) === addressOf(b); }

function pageAddress(fragment) {
  return location.pathname + location.search + fragment;
}

// The place the page steers the program to, and whether it has opened it.
let target = null;
let opened = false;  // the target's collection was opened from the menu
let steering = false;
// A Back that the page asked for itself and that has not arrived yet.
let ownBackPending = false;

// Screens the page can steer from; on the others (the help, a question,
// a notice) it waits until the reader has answered.
const STEERABLE = ["menu", "pager", "pager key bar", "sela", "ombrela"];

// The next step toward the target from the screen shown: a key to press
// ({ key }), arrived or no way further ({ done }), or not from this screen
// ({ later }).
function nextStep() {
  const place = currentPlace();
  if (!place || STEERABLE.indexOf(currentScreen().name) < 0) return { later: true };
  if (samePlace(target, place)) return { done: true };
  const space = [" ", "Space"];
  switch (place.kind) {
    case "menu": {
      // Opened once and back at the menu: that place is not there.
      if (opened) return { done: true };
      opened = true;
      const entry = target.kind === "sela" ? SELA_ENTRY : target.kind === "ombrela" ? OMBRELA_ENTRY : target.entry;
      return { key: [String(entry), "Digit" + entry], last: target.kind === "ombrela" };
    }
    case "document":
      return { key: target.kind === "document" && target.entry === place.entry && target.page > place.page ? space : ["Escape", "Escape"] };
    case "sela":
      return target.kind === "sela" && target.page > place.page ? { key: space } : { key: "break" };
    default:
      return { key: space };
  }
}

// Sends the keys toward the target, one at a time as the program waits
// for each, painting only the last frame.
async function steer() {
  if (steering || !target || !programWaiting()) return;
  steering = true;
  let keys = 0;
  try {
    for (; keys < MOST_KEYS && target && programWaiting(); ++keys) {
      const step = nextStep();
      if (step.later) break;
      if (step.done) {
        target = null;
        break;
      }
      holdPainting(true);
      const waited = whenProgramWaits();
      if (step.key === "break") sendBreak();
      else sendKey(step.key[0], step.key[1], 0);
      // Ombrela runs without waiting for a key: its start is the last step.
      if (step.last) {
        target = null;
        break;
      }
      await waited;
    }
    if (keys === MOST_KEYS) target = null;  // a way that does not arrive: given up
  } finally {
    steering = false;
    holdPainting(false);
    followReader();
  }
}

// The page's history as the reader moves: called as screens change.
export function followReader() {
  if (steering || ownBackPending || !startAddressTaken) return;
  const place = currentPlace();
  if (!place) return;
  const wanted = addressOf(place);
  const state = history.state && history.state.disk;
  const current = location.hash;
  if (wanted === "") {
    if (current === "") return;
    // Back to the menu: the document's entry goes, so Back leaves the disk.
    if (state === "place") {
      ownBackPending = true;
      history.back();
    } else {
      history.replaceState({ disk: "menu" }, "", pageAddress(""));
    }
    return;
  }
  if (current === wanted) return;
  if (state === "place") history.replaceState({ disk: "place" }, "", pageAddress(wanted));
  else history.pushState({ disk: "place" }, "", pageAddress(wanted));
}

// Goes where the address says, as soon as the program waits on a screen
// it can be reached from.
function goToAddress() {
  target = placeOfAddress() || { kind: "menu" };
  opened = false;
  steer();
}

// The address the page was opened with, read once the menu has said its
// entries (before the program first waits).
function takeStartAddress() {
  const place = placeOfAddress();
  if (place && !(history.state && history.state.disk === "place")) {
    // A link from elsewhere: the menu's entry goes below the place's, so
    // that Back from the place returns to the menu.
    history.replaceState({ disk: "menu" }, "", pageAddress(""));
    history.pushState({ disk: "place" }, "", pageAddress(addressOf(place)));
  } else if (!place && location.hash) {
    history.replaceState({ disk: "menu" }, "", pageAddress(""));
  }
  target = place;
  opened = false;
}

let startAddressTaken = false;

// The program waits on a new screen: steer on, if there is somewhere to go.
export function programWaits() {
  if (!startAddressTaken) {
    startAddressTaken = true;
    takeStartAddress();
  }
  steer();
}

export function startPlace() {
  window.addEventListener("popstate", function () {
    if (ownBackPending) {
      ownBackPending = false;
      followReader();
      return;
    }
    goToAddress();
  });
}
