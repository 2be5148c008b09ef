// The screen: the console's frames drawn in the VGA's glyphs and palette: each cell
// into a 720 x 400 picture of the PC's pixels, then that picture onto the
// canvas, whose buffer has exactly the device pixels it covers. The canvas
// lies on whole device pixels, so its box may be up to a few device pixels
// larger than the picture, which then stands in its middle on black. At a whole
// scale every PC pixel is k x k device pixels. Between whole scales each PC
// pixel takes the nearest whole number of device pixels (one or two when
// scaling up), so no row or column of a glyph is lost; below one device
// pixel per PC pixel each device pixel is the average of the PC pixels it
// covers, so every stroke still shows.
//
// Drawing happens only when a cell or the blink phase changes; the blink
// phase follows a timer at the PC's rate, only while something blinks, and
// nothing runs while the tab is hidden. The cursor is a small box of its
// own over the canvas, blinking by a style animation at the PC's rate, so
// a waiting screen costs the page no work at all.

import { VGA_GLYPHS } from "./generated/font.mjs";
import { CGA_PALETTE } from "./generated/pcTables.mjs";

export const COLUMNS = 80;
export const ROWS = 25;
const CELL_WIDTH = 9;
const CELL_HEIGHT = 16;
export const WIDTH = COLUMNS * CELL_WIDTH;
export const HEIGHT = ROWS * CELL_HEIGHT;
const BLINK_HALF_PERIOD_MS = 450;
const CURSOR_FIRST_ROW = 14;   // the cursor: the cell's two lowest pixel rows
const CURSOR_ROWS = 2;
// The 16 colours of the CGA palette, in colour number order, from the
// build's PC tables (the same the terminal edition's renderer reads).
export const PALETTE = CGA_PALETTE;

export const canvas = document.getElementById("screen");
const context = canvas.getContext("2d", { alpha: false });

// Canvas pixels are bytes R, G, B, A in memory: little-endian words ABGR.
const colours = PALETTE.map(function (rgb) {
  return (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >>> 16)) >>> 0;
});
const glyphs = Uint8Array.from(atob(VGA_GLYPHS), function (c) { return c.charCodeAt(0); });

const pcPixels = new Uint32Array(WIDTH * HEIGHT);  // the PC's picture
export const cells = new Uint8Array(COLUMNS * ROWS * 2);  // the frame last presented
// What each cell of the picture shows: character, attribute and the blink
// and cursor phases it was drawn in; -1 for not drawn yet.
const shown = new Int32Array(COLUMNS * ROWS).fill(-1);
let cursorCell = -1;
const cursorMark = document.getElementById("cursor");
let blinkVisible = true;
let presented = false;
let phaseTimer = 0;
// While set, frames are kept but not painted: the page is sending keys on
// the reader's behalf and only the last frame matters.
let paintingHeld = false;

const reducedMotion = window.matchMedia ? window.matchMedia("(prefers-reduced-motion: reduce)") : null;
const motionReduced = function () { return !!(reducedMotion && reducedMotion.matches); };

function drawCell(index, character, attribute) {
  const x0 = (index % COLUMNS) * CELL_WIDTH;
  const y0 = Math.floor(index / COLUMNS) * CELL_HEIGHT;
  const foreground = colours[attribute & 0x0f];
  const background = colours[(attribute >> 4) & 0x07];
  const glyphVisible = (attribute & 0x80) === 0 || blinkVisible;
  // Line-drawing characters reach into the ninth column.
  const extendsRight = character >= 192 && character <= 223;
  for (let row = 0; row < CELL_HEIGHT; ++row) {
    const bits = glyphVisible ? glyphs[character * CELL_HEIGHT + row] : 0;
    let at = (y0 + row) * WIDTH + x0;
    for (let column = 0; column < 8; ++column) {
      pcPixels[at++] = (bits & (0x80 >> column)) ? foreground : background;
    }
    pcPixels[at] = extendsRight && (bits & 1) ? foreground : background;
  }
}

// --- The canvas's device pixels ---------------------------------------------

// How one axis of the PC's picture maps onto device pixels: for each device
// pixel the first PC pixel it shows, how many, and their weights.
function axisMap(source, target) {
  const first = new Int32Array(target);
  const count = new Int32Array(target);
  const weights = [];
  const ratio = source / target;
  for (let i = 0; i < target; ++i) {
    if (ratio <= 1) {
      // Scaling up: the PC pixel under the device pixel's centre.
      first[i] = Math.min(source - 1, Math.floor((i + 0.5) * ratio));
      count[i] = 1;
      weights.push(Float32Array.of(1));
      continue;
    }
    // Scaling down: every PC pixel the device pixel covers, by how much.
    const from = i * ratio;
    const to = Math.min(source, (i + 1) * ratio);
    const start = Math.floor(from);
    const end = Math.ceil(to);
    const w = new Float32Array(end - start);
    for (let s = start; s < end; ++s) w[s - start] = (Math.min(to, s + 1) - Math.max(from, s)) / ratio;
    first[i] = start;
    count[i] = end - start;
    weights.push(w);
  }
  return { first: first, count: count, weights: weights, ratio: ratio };
}

// How the canvas's { columns, rows } map onto the PC's, and where in the
// canvas the picture begins ({ left, top }, device pixels).
let output = null;

// The canvas's buffer (its box in device pixels) and the picture's size
// and place in it.
export function setCanvasSize(boxWidth, boxHeight, pictureWidth, pictureHeight) {
  const left = Math.floor((boxWidth - pictureWidth) / 2);
  const top = Math.floor((boxHeight - pictureHeight) / 2);
  if (output && canvas.width === boxWidth && canvas.height === boxHeight && output.left === left &&
      output.top === top && output.columns.first.length === pictureWidth && output.rows.first.length === pictureHeight) {
    return;
  }
  canvas.width = boxWidth;  // a new size clears the buffer to black
  canvas.height = boxHeight;
  output = {
    columns: axisMap(WIDTH, pictureWidth),
    rows: axisMap(HEIGHT, pictureHeight),
    left: left,
    top: top,
  };
  canvas.dataset.picture = [left, top, pictureWidth, pictureHeight].join(" ");
  renderRegion(0, 0, WIDTH, HEIGHT);
}

// Device pixels [from, to) that show PC pixels [start, end) of an axis.
function deviceRange(axis, start, end) {
  const target = axis.first.length;
  let from = Math.max(0, Math.floor(start / axis.ratio) - 1);
  let to = Math.min(target, Math.ceil(end / axis.ratio) + 1);
  while (from < to && axis.first[from] + axis.count[from] <= start) ++from;
  while (to > from && axis.first[to - 1] >= end) --to;
  return [from, to];
}

// Redraws the device pixels that show the PC pixels of the rectangle. Only
// that rectangle goes to the canvas: handing the canvas a whole screen's
// image for a dirty part of it costs a copy of the whole at every blink.
function renderRegion(x0, y0, x1, y1) {
  if (!output) return;
  const { columns, rows } = output;
  const [dx0, dx1] = deviceRange(columns, x0, x1);
  const [dy0, dy1] = deviceRange(rows, y0, y1);
  if (dx1 <= dx0 || dy1 <= dy0) return;
  const region = context.createImageData(dx1 - dx0, dy1 - dy0);
  const pixels = new Uint32Array(region.data.buffer);
  const simple = columns.ratio <= 1 && rows.ratio <= 1;
  let at = 0;
  for (let y = dy0; y < dy1; ++y) {
    if (simple) {
      const sourceRow = rows.first[y] * WIDTH;
      for (let x = dx0; x < dx1; ++x) pixels[at++] = pcPixels[sourceRow + columns.first[x]];
      continue;
    }
    for (let x = dx0; x < dx1; ++x) pixels[at++] = averagePixel(x, y);
  }
  context.putImageData(region, output.left + dx0, output.top + dy0);
}

function averagePixel(x, y) {
  const { columns, rows } = output;
  let r = 0;
  let g = 0;
  let b = 0;
  const rowWeights = rows.weights[y];
  const columnWeights = columns.weights[x];
  for (let j = 0; j < rows.count[y]; ++j) {
    const sourceRow = (rows.first[y] + j) * WIDTH + columns.first[x];
    for (let i = 0; i < columns.count[x]; ++i) {
      const weight = rowWeights[j] * columnWeights[i];
      const pixel = pcPixels[sourceRow + i];
      r += (pixel & 0xff) * weight;
      g += ((pixel >>> 8) & 0xff) * weight;
      b += ((pixel >>> 16) & 0xff) * weight;
    }
  }
  return (0xff000000 | (Math.round(b) << 16) | (Math.round(g) << 8) | Math.round(r)) >>> 0;
}

// --- Painting -----------------------------------------------------------------

// Draws the cells whose picture changed since they were last drawn.
function paint() {
  if (document.hidden || paintingHeld) return;
  let left = COLUMNS;
  let right = -1;
  let top = ROWS;
  let bottom = -1;
  for (let index = 0; index < COLUMNS * ROWS; ++index) {
    const character = cells[index * 2];
    const attribute = cells[index * 2 + 1];
    const state = character | (attribute << 8) | ((attribute & 0x80) && blinkVisible ? 1 << 16 : 0);
    if (shown[index] === state) continue;
    shown[index] = state;
    drawCell(index, character, attribute);
    const column = index % COLUMNS;
    const row = Math.floor(index / COLUMNS);
    if (column < left) left = column;
    if (column > right) right = column;
    if (row < top) top = row;
    if (row > bottom) bottom = row;
  }
  if (bottom >= top) {
    renderRegion(left * CELL_WIDTH, top * CELL_HEIGHT, (right + 1) * CELL_WIDTH, (bottom + 1) * CELL_HEIGHT);
  }
}

function hasBlinkingCell() {
  for (let index = 1; index < cells.length; index += 2) {
    if (cells[index] & 0x80) return true;
  }
  return false;
}

// The phases as the clock has them; under reduced motion both stay on.
function updatePhases(now) {
  if (motionReduced()) {
    blinkVisible = true;
    return;
  }
  blinkVisible = Math.floor(now / BLINK_HALF_PERIOD_MS) % 2 === 0;
}

// One timer, to the next change of the blink phase; none when nothing
// blinks, under reduced motion or while hidden.
function schedulePhases() {
  clearTimeout(phaseTimer);
  phaseTimer = 0;
  if (!presented || document.hidden || motionReduced() || !hasBlinkingCell()) return;
  const wait = BLINK_HALF_PERIOD_MS - (performance.now() % BLINK_HALF_PERIOD_MS);
  phaseTimer = setTimeout(function () {
    updatePhases(performance.now() + 1);
    paint();
    schedulePhases();
  }, Math.ceil(wait) + 1);
}

export function holdPainting(held) {
  paintingHeld = held;
  if (!held) refreshScreen();
}

export function hasPresented() { return presented; }

function refreshScreen() {
  updatePhases(performance.now());
  paint();
  schedulePhases();
}

export function showFrame(frame, cursorX, cursorY) {
  cells.set(frame);
  const inside = cursorX >= 1 && cursorX <= COLUMNS && cursorY >= 1 && cursorY <= ROWS;
  cursorCell = inside ? (cursorY - 1) * COLUMNS + (cursorX - 1) : -1;
  presented = true;
  refreshScreen();
  placeCursor();
}

// Puts the cursor's box over the device pixels of its cell's two lowest
// PC pixel rows, in the cell's foreground colour.
export function placeCursor() {
  if (!output || cursorCell < 0) {
    cursorMark.hidden = true;
    return;
  }
  const x0 = (cursorCell % COLUMNS) * CELL_WIDTH;
  const y0 = Math.floor(cursorCell / COLUMNS) * CELL_HEIGHT + CURSOR_FIRST_ROW;
  const [dx0, dx1] = deviceRange(output.columns, x0, x0 + CELL_WIDTH);
  const [dy0, dy1] = deviceRange(output.rows, y0, y0 + CURSOR_ROWS);
  const x = output.left + dx0;
  const y = output.top + dy0;
  const perCss = canvas.width / (parseFloat(canvas.style.width) || canvas.width);
  const style = cursorMark.style;
  style.left = (parseFloat(canvas.style.left) || 0) + x / perCss + "px";
  style.top = (parseFloat(canvas.style.top) || 0) + y / perCss + "px";
  style.width = (dx1 - dx0) / perCss + "px";
  style.height = (dy1 - dy0) / perCss + "px";
  style.backgroundColor = cssColour(cells[cursorCell * 2 + 1] & 0x0f);
  cursorMark.dataset.deviceBox = [x, y, dx1 - dx0, dy1 - dy0].join(" ");
  cursorMark.hidden = false;
}

// A colour number as CSS.
export function cssColour(colour) {
  return "#" + PALETTE[colour].toString(16).padStart(6, "0");
}

document.addEventListener("visibilitychange", refreshScreen);
if (reducedMotion && reducedMotion.addEventListener) reducedMotion.addEventListener("change", refreshScreen);

pcPixels.fill(colours[0]);
