// Reads the text screen back from the canvas's pixels: for each of the
// 80 x 25 cells its character (matched against the font's glyphs), its text
// colour and its background, as a person would see them.
import { GLYPH_HEIGHT, loadCodePage437Glyphs } from './font.mjs';
import { CGA_PALETTE, CODE_POINTS } from './pcTables.mjs';

export const COLUMNS = 80;
export const ROWS = 25;
export const CELL_WIDTH = 9;
export const CELL_HEIGHT = 16;
export const CANVAS_WIDTH = COLUMNS * CELL_WIDTH;
export const CANVAS_HEIGHT = ROWS * CELL_HEIGHT;

// The sixteen colours of the text screen, by colour number, as '#RRGGBB'.
export const PALETTE = Object.freeze(
  CGA_PALETTE.map((rgb) => `#${rgb.toString(16).toUpperCase().padStart(6, '0')}`),
);
export const COLOUR = Object.freeze({
  black: 0, blue: 1, green: 2, cyan: 3, red: 4, magenta: 5, brown: 6, lightGrey: 7,
  darkGrey: 8, lightBlue: 9, lightGreen: 10, lightCyan: 11, lightRed: 12, lightMagenta: 13,
  yellow: 14, white: 15,
});

const paletteIndexOfRgb = new Map(
  PALETTE.map((hex, index) => [parseInt(hex.slice(1), 16), index]),
);

// The character the text copy shows for a code: codes 0 and 255 read as a space.
function textOfCode(code) {
  if (code === 0 || code === 255) return ' ';
  return String.fromCodePoint(CODE_POINTS[code]);
}

const codeOfCodePoint = new Map();
CODE_POINTS.forEach((codePoint, code) => {
  if (code >= 32 && code < 127) codeOfCodePoint.set(codePoint, code);
});
CODE_POINTS.forEach((codePoint, code) => {
  if (!codeOfCodePoint.has(codePoint)) codeOfCodePoint.set(codePoint, code);
});
codeOfCodePoint.set(0xa0, 255);

// The code page 437 code of a character of the text copy, or undefined.
export function codeOfText(character) {
  return codeOfCodePoint.get(character.codePointAt(0));
}

const CURSOR_ROWS = [14, 15];
const FIRST_LINE_CODE = 192;  // codes 192-223 carry their eighth column on into the ninth
const LAST_LINE_CODE = 223;

// A glyph as the 9-column cell pattern the page draws: one 9-bit number per
// pixel row, bit 8 the leftmost column.
function cellPattern(glyph, code) {
  const rows = new Array(CELL_HEIGHT);
  const repeatsEighth = code >= FIRST_LINE_CODE && code <= LAST_LINE_CODE;
  for (let y = 0; y < GLYPH_HEIGHT; ++y) {
    const ninth = repeatsEighth ? glyph[y] & 1 : 0;
    rows[y] = (glyph[y] << 1) | ninth;
  }
  return rows;
}

const patternKey = (rows, height = CELL_HEIGHT) => String.fromCharCode(...rows.slice(0, height));

let fontGlyphs = null;
function loadedGlyphs() {
  fontGlyphs ??= loadCodePage437Glyphs();
  return fontGlyphs;
}

// Patterns of every code the fonts can show, whole and without the cursor's
// rows. Plain ASCII goes in first, so a pattern shared by several codes
// reads as its ASCII character.
function buildGlyphIndex() {
  const glyphs = loadedGlyphs();
  const order = [];
  for (let code = 32; code < 127; ++code) order.push(code);
  for (let code = 0; code < 256; ++code) if (code < 32 || code >= 127) order.push(code);
  const patterns = [];
  const full = new Map();
  const withoutCursorRows = new Map();
  for (const code of order) {
    if (!glyphs[code]) continue;
    const rows = cellPattern(glyphs[code], code);
    patterns.push({ code, rows });
    const key = patternKey(rows);
    if (!full.has(key)) full.set(key, code);
    const shortKey = patternKey(rows, CURSOR_ROWS[0]);
    if (!withoutCursorRows.has(shortKey)) withoutCursorRows.set(shortKey, code);
  }
  return { patterns, full, withoutCursorRows };
}

let glyphIndex = null;
function glyphs() {
  glyphIndex ??= buildGlyphIndex();
  return glyphIndex;
}

const BLANK = 32;

// Codes drawn alike read back as one (the blanks 0 and 255 as 32, and any
// glyph two codes share): the code a cell showing `code` reads as, or
// undefined when no font has a glyph for it.
export function readingOfCode(code) {
  const glyph = loadedGlyphs()[code];
  if (!glyph) return undefined;
  return glyphs().full.get(patternKey(cellPattern(glyph, code)));
}

// The same for a character of the text copy.
export function readingOfText(character) {
  const code = codeOfText(character);
  return code === undefined ? undefined : readingOfCode(code);
}

function popCount9(value) {
  let count = 0;
  for (let v = value; v; v &= v - 1) ++count;
  return count;
}

// The cell's pixels as palette indices (-1 for a colour outside the palette).
function cellColours(rgba, width, column, row) {
  const colours = new Int8Array(CELL_WIDTH * CELL_HEIGHT);
  const x0 = column * CELL_WIDTH;
  const y0 = row * CELL_HEIGHT;
  for (let y = 0; y < CELL_HEIGHT; ++y) {
    for (let x = 0; x < CELL_WIDTH; ++x) {
      const offset = ((y0 + y) * width + x0 + x) * 4;
      const rgb = (rgba[offset] << 16) | (rgba[offset + 1] << 8) | rgba[offset + 2];
      colours[y * CELL_WIDTH + x] = paletteIndexOfRgb.get(rgb) ?? -1;
    }
  }
  return colours;
}

// The rows of pixels that show `colour`, as 9-bit numbers.
function maskOf(colours, colour) {
  const rows = new Array(CELL_HEIGHT).fill(0);
  for (let y = 0; y < CELL_HEIGHT; ++y) {
    for (let x = 0; x < CELL_WIDTH; ++x) {
      if (colours[y * CELL_WIDTH + x] === colour) rows[y] |= 1 << (CELL_WIDTH - 1 - x);
    }
  }
  return rows;
}

const FULL_ROW = (1 << CELL_WIDTH) - 1;

// The best reading of one cell: { code, foreground, background, exact,
// cursor }. A cell of one colour reads as a blank with no text colour.
function decodeCell(colours) {
  const counts = new Map();
  for (const colour of colours) counts.set(colour, (counts.get(colour) ?? 0) + 1);
  const byFrequency = [...counts.entries()].sort((a, b) => b[1] - a[1]).map(([colour]) => colour);
  const offPalette = counts.get(-1) ?? 0;
  const inPalette = byFrequency.filter((colour) => colour >= 0);
  if (inPalette.length === 0) return { code: BLANK, foreground: null, background: null, exact: false, cursor: false };
  if (inPalette.length === 1 && offPalette === 0) {
    return { code: BLANK, foreground: null, background: inPalette[0], exact: true, cursor: false };
  }
  const { full, withoutCursorRows } = glyphs();
  const [first, second = first] = inPalette;
  // The commoner colour as the background first: most cells are mostly background.
  const readings = [
    { foreground: second, background: first },
    { foreground: first, background: second },
  ];
  if (offPalette === 0 && inPalette.length === 2) {
    const exact = readings
      .map((reading) => ({ ...reading, code: full.get(patternKey(maskOf(colours, reading.foreground))) }))
      .filter((reading) => reading.code !== undefined);
    if (exact.length > 0) return { ...preferred(exact), exact: true, cursor: false };
  }
  const cursor = readCursorCell(colours, withoutCursorRows);
  if (cursor) return cursor;
  return { ...closestReading(colours, readings), exact: false, cursor: false };
}

// Prefers an ASCII reading, then the one on the commoner background.
function preferred(readings) {
  const ascii = readings.find((reading) => reading.code >= 32 && reading.code < 127);
  return ascii ?? readings[0];
}

// A cell under the cursor: rows 14-15 one solid bar in the text colour, rows
// 0-13 a glyph (or a blank) in that colour on the background.
function readCursorCell(colours, withoutCursorRows) {
  const bar = colours[CURSOR_ROWS[0] * CELL_WIDTH];
  if (bar < 0) return null;
  for (let i = CURSOR_ROWS[0] * CELL_WIDTH; i < CELL_HEIGHT * CELL_WIDTH; ++i) if (colours[i] !== bar) return null;
  const upper = colours.subarray(0, CURSOR_ROWS[0] * CELL_WIDTH);
  const upperColours = new Set(upper);
  if (upperColours.has(-1) || upperColours.size > 2) return null;
  if (upperColours.size === 1) {
    const [background] = upperColours;
    if (background === bar) return null;
    return { code: BLANK, foreground: bar, background, exact: true, cursor: true };
  }
  if (!upperColours.has(bar)) return null;
  const background = [...upperColours].find((colour) => colour !== bar);
  const code = withoutCursorRows.get(patternKey(maskOf(colours, bar), CURSOR_ROWS[0]));
  if (code === undefined) return null;
  return { code, foreground: bar, background, exact: true, cursor: true };
}

// The glyph nearest to the pixels, counted in differing pixels, when nothing
// matches exactly: a wrong glyph, a smoothed edge or a stray colour.
function closestReading(colours, readings) {
  let best = null;
  for (const reading of readings) {
    const mask = maskOf(colours, reading.foreground);
    for (const { code, rows } of glyphs().patterns) {
      let distance = 0;
      for (let y = 0; y < CELL_HEIGHT; ++y) distance += popCount9((mask[y] ^ rows[y]) & FULL_ROW);
      if (!best || distance < best.distance) best = { ...reading, code, distance };
    }
  }
  return best;
}

// The whole screen from a canvas's RGBA pixels (720 x 400).
export function readScreen(rgba, width = CANVAS_WIDTH, height = CANVAS_HEIGHT) {
  if (width !== CANVAS_WIDTH || height !== CANVAS_HEIGHT) {
    throw new Error(`the canvas is ${width} x ${height}, not ${CANVAS_WIDTH} x ${CANVAS_HEIGHT}`);
  }
  const cells = [];
  let cursor = null;
  for (let row = 0; row < ROWS; ++row) {
    const line = [];
    for (let column = 0; column < COLUMNS; ++column) {
      const cell = decodeCell(cellColours(rgba, width, column, row));
      if (cell.cursor) cursor = { x: column + 1, y: row + 1 };
      line.push(cell);
    }
    cells.push(line);
  }
  return new Screen(cells, cursor, offPaletteColours(rgba));
}

// Every colour on the canvas that is not one of the sixteen, with its count.
function offPaletteColours(rgba) {
  const found = new Map();
  for (let offset = 0; offset < rgba.length; offset += 4) {
    const rgb = (rgba[offset] << 16) | (rgba[offset + 1] << 8) | rgba[offset + 2];
    if (paletteIndexOfRgb.has(rgb) && rgba[offset + 3] === 255) continue;
    const name = `#${rgb.toString(16).padStart(6, '0').toUpperCase()}/${rgba[offset + 3]}`;
    found.set(name, (found.get(name) ?? 0) + 1);
  }
  return found;
}

// A decoded screen. Positions are column x and row y counted from 1.
export class Screen {
  constructor(cells, cursor, offPalette) {
    this.cells = cells;
    this.cursor = cursor;
    this.offPalette = offPalette;
  }

  cell(x, y) {
    return this.cells[y - 1][x - 1];
  }

  // Row y as text, each cell by the character of its code.
  row(y) {
    return this.cells[y - 1].map((cell) => textOfCode(cell.code)).join('');
  }

  // The text of `length` cells from (x, y).
  textAt(x, y, length) {
    return this.row(y).slice(x - 1, x - 1 + length);
  }

  // True when row y shows `text` starting at column x, glyph for glyph.
  showsAt(x, y, text) {
    const characters = [...text];
    if (x < 1 || x - 1 + characters.length > COLUMNS || y < 1 || y > ROWS) return false;
    return characters.every((character, i) => {
      const reading = readingOfText(character);
      return reading !== undefined && this.cell(x + i, y).code === reading;
    });
  }

  // The column at which row y shows `text`, or 0.
  findInRow(y, text) {
    for (let x = 1; x + [...text].length - 1 <= COLUMNS; ++x) if (this.showsAt(x, y, text)) return x;
    return 0;
  }

  rowContains(y, text) {
    return this.findInRow(y, text) > 0;
  }

  contains(text) {
    return this.cells.some((_, index) => this.rowContains(index + 1, text));
  }

  lines() {
    return this.cells.map((_, index) => this.row(index + 1));
  }

  text() {
    return this.lines().join('\n');
  }

  // Cells whose pixels match no glyph of the font in two palette colours.
  inexactCells() {
    const found = [];
    this.cells.forEach((line, row) =>
      line.forEach((cell, column) => {
        if (!cell.exact) found.push({ x: column + 1, y: row + 1, ...cell });
      }),
    );
    return found;
  }
}
