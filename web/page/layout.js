// Layout: the whole 80 x 25 screen (or the reading view in its place)
// always lies inside the visible part of the page (the visual viewport less
// the safe-area insets), as large as fits, with the page's controls and,
// when shown, the touch keys inside it too: the keys below the screen when
// the device is held upright, beside it when that leaves the screen larger,
// grown into the room left over up to a comfortable size.
//
// The canvas lies on whole device pixels at every pixel ratio: its box
// starts and ends on whole CSS pixels that cover a whole number of device
// pixels (at 1.5, every 2 CSS pixels; at 2.625, every 8), and
// its buffer has exactly the device pixels of its box. On a desktop the
// PC's pixels take a whole number of device pixels each wherever one fits;
// on a touch device, and where none fits, the screen fills the room it has,
// so a keyboard that hides the touch keys never makes it smaller.

import { touchDevice, touchKeysShown } from "./inputMode.js";
import { canvas, HEIGHT, placeCursor, setCanvasSize, WIDTH } from "./screen.js";
import { body } from "./status.js";
import { everyCap, everyMeaning, touchKeys } from "./touch.js";

const TOUCH_TARGET_PX = 44;      // the smallest key a finger hits reliably
const LARGEST_KEY_WIDTH_PX = 120;
const LARGEST_KEY_HEIGHT_PX = 64;
const KEY_GAP_PX = 4;
const PANEL_PADDING_PX = 4;
const KEY_INSIDE_PX = 8;         // a key's padding and border, both sides
const CAP_FONT = "bold 16px system-ui, sans-serif";
const MEANING_FONT = "12px system-ui, sans-serif";
const BAR_HEIGHT_PX = 44;
const DEVICE_BOX_SLACK_PX = 2;
// Boxes start and end on whole CSS pixels too: a browser that emulates a
// pixel ratio (and some that do not) snaps a box to whole CSS pixels
// before it scales it to the device's.
const EXACT_CSS_STEPS = 1;

const safeAreaProbe = document.getElementById("safe-area");
const controls = document.getElementById("controls");
const readingPanel = document.getElementById("reading");
let readingView = false;

export function readingViewShown() { return readingView; }

export function showReadingView(shown) {
  readingView = shown;
  layOut();
}

// The visible rectangle in CSS pixels of the layout viewport. While the
// reader has zoomed in with a pinch the layout viewport stays the frame,
// so the page does not chase the zoom.
function visibleArea() {
  const root = document.documentElement;
  let area = { left: 0, top: 0, width: root.clientWidth || window.innerWidth, height: root.clientHeight || window.innerHeight };
  const view = window.visualViewport;
  if (view && Math.abs(view.scale - 1) < 0.01) {
    area = { left: view.offsetLeft, top: view.offsetTop, width: view.width, height: view.height };
  }
  const inset = getComputedStyle(safeAreaProbe);
  const top = parseFloat(inset.paddingTop) || 0;
  const right = parseFloat(inset.paddingRight) || 0;
  const bottom = parseFloat(inset.paddingBottom) || 0;
  const left = parseFloat(inset.paddingLeft) || 0;
  return {
    left: area.left + left,
    top: area.top + top,
    width: Math.max(0, area.width - left - right),
    height: Math.max(0, area.height - top - bottom),
  };
}

function greatestCommonDivisor(a, b) { return b === 0 ? a : greatestCommonDivisor(b, a % b); }

// The smallest number of device pixels that a CSS length the browser lays
// out exactly covers, at the pixel ratio `ratio` (taken as a fraction p / q).
function deviceGrain(ratio) {
  for (let q = 1; q <= 64; ++q) {
    const p = Math.round(ratio * q);
    if (p > 0 && Math.abs(p / q - ratio) < 1e-6 * ratio) return p / greatestCommonDivisor(p, EXACT_CSS_STEPS * q);
  }
  return 1;
}

// --- The touch keys' sizes -----------------------------------------------------

let narrowestKey = 0;
let measuredMeanings = "";

// The narrowest key on which every cap and every meaning fits, the
// meanings in whole words on at most two lines. Measured again when the
// meanings change (the menu's entries come once the program starts).
function narrowestKeyWidth() {
  const meanings = everyMeaning();
  if (narrowestKey && measuredMeanings === meanings.join("|")) return narrowestKey;
  measuredMeanings = meanings.join("|");
  const context = document.createElement("canvas").getContext("2d");
  const width = function (text) { return context.measureText(text).width; };
  let widest = TOUCH_TARGET_PX - KEY_INSIDE_PX;
  context.font = CAP_FONT;
  for (const cap of everyCap()) widest = Math.max(widest, width(cap));
  context.font = MEANING_FONT;
  for (const meaning of meanings) {
    const words = meaning.split(" ");
    // On two lines: the best place to break it, or none.
    let best = width(meaning);
    for (let at = 1; at < words.length; ++at) {
      best = Math.min(best, Math.max(width(words.slice(0, at).join(" ")), width(words.slice(at).join(" "))));
    }
    widest = Math.max(widest, best);
  }
  narrowestKey = Math.ceil(widest) + KEY_INSIDE_PX + 2;
  return narrowestKey;
}

function panelExtent(lines, keyExtent) {
  return lines * keyExtent + (lines - 1) * KEY_GAP_PX + 2 * PANEL_PADDING_PX;
}

// The screen's CSS scale in a room of `width` x `height`.
function fit(width, height) { return Math.max(0, Math.min(width / WIDTH, height / HEIGHT)); }

// The best arrangement of screen and keys in `area` (the bar's room taken):
// the screen's scale, and where the keys go in how many columns and rows.
function arrangeKeys(area, keyCount) {
  const keyWidth = narrowestKeyWidth();
  const candidates = [];
  for (let rows = 1; rows <= keyCount; ++rows) {
    const columns = Math.ceil(keyCount / rows);
    if (panelExtent(columns, keyWidth) > area.width) continue;
    const extent = panelExtent(rows, TOUCH_TARGET_PX);
    candidates.push({ scale: fit(area.width, area.height - extent), side: "below", columns: columns, rows: rows,
      across: area.width });
  }
  // Upright, the keys always go below: the screen keeps the full width.
  if (area.width > area.height) {
    for (let columns = 1; columns <= keyCount; ++columns) {
      const rows = Math.ceil(keyCount / columns);
      if (panelExtent(rows, TOUCH_TARGET_PX) > area.height) continue;
      const extent = panelExtent(columns, keyWidth);
      candidates.push({ scale: fit(area.width - extent, area.height), side: "beside", columns: columns, rows: rows,
        across: extent });
    }
  }
  if (candidates.length === 0) return null;
  const largest = Math.max.apply(null, candidates.map(function (c) { return c.scale; }));
  // Of the arrangements that leave the screen as large, the one with the
  // widest keys, up to a comfortable width.
  let best = null;
  for (const candidate of candidates) {
    if (candidate.scale < largest * 0.995) continue;
    candidate.keyWidth = candidate.side === "beside" ? keyWidth : Math.min(LARGEST_KEY_WIDTH_PX,
      (candidate.across - 2 * PANEL_PADDING_PX - (candidate.columns - 1) * KEY_GAP_PX) / candidate.columns);
    if (!best || candidate.keyWidth > best.keyWidth + 0.5 ||
        (Math.abs(candidate.keyWidth - best.keyWidth) <= 0.5 && candidate.side === "below" && best.side !== "below")) {
      best = candidate;
    }
  }
  return best;
}

// --- The screen's box in device pixels ----------------------------------------

function floorTo(value, step) { return Math.floor(value / step + 1e-9) * step; }
function ceilTo(value, step) { return Math.ceil(value / step - 1e-9) * step; }

// The canvas's box and picture in device pixels, centred in `room` (CSS):
// { left, top, width, height } of the box, and the picture's size.
function screenBox(room, ratio, grain, whole) {
  const roomLeft = ceilTo(room.left * ratio, grain);
  const roomTop = ceilTo(room.top * ratio, grain);
  const roomWidth = floorTo(room.left * ratio + room.width * ratio - roomLeft, grain);
  const roomHeight = floorTo(room.top * ratio + room.height * ratio - roomTop, grain);
  let pictureWidth = 0;
  let pictureHeight = 0;
  if (whole) {
    for (let multiple = Math.floor(Math.min(roomWidth / WIDTH, roomHeight / HEIGHT)); multiple >= 1; --multiple) {
      if (ceilTo(WIDTH * multiple, grain) <= roomWidth && ceilTo(HEIGHT * multiple, grain) <= roomHeight) {
        pictureWidth = WIDTH * multiple;
        pictureHeight = HEIGHT * multiple;
        break;
      }
    }
  }
  if (!pictureWidth) {
    pictureWidth = Math.min(roomWidth, Math.floor((roomHeight * WIDTH) / HEIGHT));
    pictureHeight = Math.round((pictureWidth * HEIGHT) / WIDTH);
    if (ceilTo(pictureHeight, grain) > roomHeight) {
      pictureHeight = floorTo(roomHeight, 1);
      pictureWidth = Math.floor((pictureHeight * WIDTH) / HEIGHT);
    }
    pictureWidth = Math.max(grain, pictureWidth);
    pictureHeight = Math.max(grain, pictureHeight);
  }
  const width = Math.max(grain, Math.min(roomWidth || grain, ceilTo(pictureWidth, grain)));
  const height = Math.max(grain, Math.min(roomHeight || grain, ceilTo(pictureHeight, grain)));
  return {
    left: roomLeft + floorTo((roomWidth - width) / 2, grain),
    top: roomTop + floorTo((roomHeight - height) / 2, grain),
    width: width,
    height: height,
    pictureWidth: Math.min(pictureWidth, width),
    pictureHeight: Math.min(pictureHeight, height),
  };
}

function place(element, box) {
  const style = element.style;
  style.left = box.left + "px";
  style.top = box.top + "px";
  style.width = box.width + "px";
  style.height = box.height + "px";
}

// Puts the screen, the controls and the keys in place; called on every
// change of the viewport, the device pixel ratio, the safe area, the keys
// shown or the view.
export function layOut() {
  const area = visibleArea();
  const ratio = window.devicePixelRatio || 1;
  watchPixelRatio(ratio);
  const grain = deviceGrain(ratio);
  const keysShown = touchKeysShown();
  const keys = keysShown ? arrangeKeys({ left: area.left, top: area.top, width: area.width, height: area.height - BAR_HEIGHT_PX },
    touchKeys.querySelectorAll("button").length) : null;

  // The room of the screen: the area less the keys' panel and the bar.
  let room = { left: area.left, top: area.top, width: area.width, height: area.height };
  let bar = null;
  let panel = null;
  if (keys && keys.side === "below") {
    const screenHeight = keys.scale * HEIGHT;
    const spare = Math.max(0, area.height - BAR_HEIGHT_PX - screenHeight - panelExtent(keys.rows, TOUCH_TARGET_PX));
    keys.keyHeight = Math.min(LARGEST_KEY_HEIGHT_PX, TOUCH_TARGET_PX + spare / keys.rows);
    const extent = panelExtent(keys.rows, keys.keyHeight);
    panel = { left: area.left, top: area.top + area.height - extent, width: area.width, height: extent };
    bar = { left: area.left, top: panel.top - BAR_HEIGHT_PX, width: area.width, height: BAR_HEIGHT_PX };
    room.height = bar.top - area.top;
  } else if (keys) {
    const extent = panelExtent(keys.columns, keys.keyWidth);
    const spare = Math.max(0, area.height - BAR_HEIGHT_PX - panelExtent(keys.rows, TOUCH_TARGET_PX));
    keys.keyHeight = Math.min(LARGEST_KEY_HEIGHT_PX, TOUCH_TARGET_PX + spare / keys.rows);
    panel = { left: area.left + area.width - extent, top: area.top + BAR_HEIGHT_PX, width: extent,
      height: area.height - BAR_HEIGHT_PX };
    bar = { left: panel.left, top: area.top, width: extent, height: BAR_HEIGHT_PX };
    room.width = panel.left - area.left;
  }

  const whole = !touchDevice();
  let box = screenBox(room, ratio, grain, whole);
  let barSide = keys ? keys.side : "apart";
  if (!bar) {
    // The bar goes where the screen leaves a strip for it. Where it leaves
    // none, a touch screen takes one from the screen; with a mouse the bar
    // shows over the screen's corner while the pointer is there.
    const below = room.top + room.height - (box.top + box.height) / ratio;
    const above = box.top / ratio - room.top;
    if (below >= BAR_HEIGHT_PX) {
      bar = { left: area.left, top: room.top + room.height - BAR_HEIGHT_PX, width: area.width, height: BAR_HEIGHT_PX };
    } else if (above >= BAR_HEIGHT_PX) {
      bar = { left: area.left, top: room.top, width: area.width, height: BAR_HEIGHT_PX };
    } else if (whole) {
      bar = { left: area.left, top: area.top, width: area.width, height: BAR_HEIGHT_PX };
      barSide = "over";
    } else {
      room = { left: room.left, top: room.top, width: room.width, height: Math.max(0, room.height - BAR_HEIGHT_PX) };
      box = screenBox(room, ratio, grain, whole);
      bar = { left: area.left, top: room.top + room.height, width: area.width, height: BAR_HEIGHT_PX };
    }
  }

  place(canvas, { left: box.left / ratio, top: box.top / ratio, width: box.width / ratio, height: box.height / ratio });
  canvas.style.maxWidth = "none";  // the style sheet's bound is for before the script
  setCanvasSize(box.width, box.height, box.pictureWidth, box.pictureHeight);
  placeCursor();
  place(controls, bar);
  controls.dataset.side = barSide;
  place(readingPanel, room);

  touchKeys.hidden = !panel;
  if (panel) placeKeys(keys, panel);
  body.dataset.layout = Math.round(area.width) + "x" + Math.round(area.height) + "@" + ratio;
}

function placeKeys(keys, panel) {
  const style = touchKeys.style;
  place(touchKeys, panel);
  const inside = panel.width - 2 * PANEL_PADDING_PX - (keys.columns - 1) * KEY_GAP_PX;
  const keyWidth = Math.max(narrowestKeyWidth(), Math.min(LARGEST_KEY_WIDTH_PX, inside / keys.columns));
  style.gridTemplateColumns = "repeat(" + keys.columns + ", " + keyWidth + "px)";
  style.gridAutoRows = keys.keyHeight + "px";
  touchKeys.dataset.side = keys.side;
}

let layoutQueued = false;
export function queueLayout() {
  if (layoutQueued) return;
  layoutQueued = true;
  // At once rather than at the next frame: a hidden tab has no frames.
  setTimeout(function () {
    layoutQueued = false;
    layOut();
  }, 0);
}

// The canvas's own size in device pixels, where the browser reports it,
// is the final word: the buffer then maps one to one onto the display.
function watchDevicePixels() {
  if (typeof ResizeObserver !== "function") return;
  const observer = new ResizeObserver(function (entries) {
    const entry = entries[entries.length - 1];
    const box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
    if (!box) return;
    const width = Math.round(box.inlineSize);
    const height = Math.round(box.blockSize);
    // Only a rounding of the size worked out: a browser that emulates
    // another pixel ratio reports its own pixels here, not the page's.
    const close = Math.abs(width - canvas.width) <= DEVICE_BOX_SLACK_PX && Math.abs(height - canvas.height) <= DEVICE_BOX_SLACK_PX;
    if (width > 0 && height > 0 && close && (width !== canvas.width || height !== canvas.height)) {
      const picture = canvas.dataset.picture.split(" ").map(Number);
      setCanvasSize(width, height, Math.min(width, picture[2]), Math.min(height, picture[3]));
      placeCursor();
    }
  });
  try {
    observer.observe(canvas, { box: "device-pixel-content-box" });
  } catch (error) {
    observer.disconnect();  // an older browser: the computed size stands
  }
}

// A change of zoom or of screen changes the device pixel ratio, which no
// resize event need tell: a query for the ratio the layout used says when
// it stops holding. Called by every layout, so the query follows the ratio.
let ratioQuery = null;
let watchedRatio = 0;
function watchPixelRatio(ratio) {
  if (!window.matchMedia || ratio === watchedRatio) return;
  if (ratioQuery) ratioQuery.removeEventListener("change", queueLayout);
  watchedRatio = ratio;
  ratioQuery = window.matchMedia("(resolution: " + ratio + "dppx)");
  if (ratioQuery.addEventListener) ratioQuery.addEventListener("change", queueLayout);
}

export function startLayout() {
  window.addEventListener("resize", queueLayout);
  window.addEventListener("orientationchange", queueLayout);
  if (window.visualViewport) {
    window.visualViewport.addEventListener("resize", queueLayout);
    window.visualViewport.addEventListener("scroll", queueLayout);
  }
  watchDevicePixels();
  layOut();
}
