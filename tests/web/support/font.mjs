// The page's font, read straight from the console font file, so the screen
// reader matches each cell against the very glyphs the page must draw.
import { readFileSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';

import { CODE_POINTS } from './pcTables.mjs';

// The page's glyphs come from the first font; what it lacks or draws only
// by a stand-in (the symbols of codes 1 to 31, double lines drawn as single
// ones), from the second, drawn in the same style.
export const FONT_PATHS = Object.freeze([
  '/usr/share/consolefonts/Uni2-VGA16.psf.gz',
  '/usr/share/consolefonts/FullGreek-VGA16.psf.gz',
]);
// Pointers that the fonts have only in their other form.
const LOOK_ALIKES = new Map([
  [0x25ba, 0x25b6],
  [0x25c4, 0x25c0],
]);
export const GLYPH_WIDTH = 8;
export const GLYPH_HEIGHT = 16;

const PSF1_MAGIC = 0x0436;
const PSF1_MODE512 = 0x01;
const PSF1_MODEHASTAB = 0x02;
const PSF1_SEPARATOR = 0xffff;
const PSF1_START_SEQUENCE = 0xfffe;
const PSF2_MAGIC = 0x864ab572;
const PSF2_HAS_UNICODE_TABLE = 0x01;
const PSF2_SEPARATOR = 0xff;
const PSF2_START_SEQUENCE = 0xfe;

// A font file as glyph bitmaps and a code point -> glyph index map. The file
// is PSF version 1 (this one) or 2; both carry a Unicode table.
export function parsePsf(bytes) {
  if (bytes.readUInt16LE(0) === PSF1_MAGIC) return parsePsf1(bytes);
  if (bytes.readUInt32LE(0) === PSF2_MAGIC) return parsePsf2(bytes);
  throw new Error('not a PSF font');
}

function parsePsf1(bytes) {
  const mode = bytes[2];
  const height = bytes[3];
  const count = mode & PSF1_MODE512 ? 512 : 256;
  const glyphs = [];
  for (let i = 0; i < count; ++i) glyphs.push(bytes.subarray(4 + i * height, 4 + (i + 1) * height));
  const glyphOfCodePoint = new Map();
  if (mode & PSF1_MODEHASTAB) {
    let offset = 4 + count * height;
    for (let glyph = 0; glyph < count && offset < bytes.length; ++glyph) {
      let inSequence = false;  // multi-character sequences name no single code point
      for (;;) {
        const value = bytes.readUInt16LE(offset);
        offset += 2;
        if (value === PSF1_SEPARATOR) break;
        if (value === PSF1_START_SEQUENCE) inSequence = true;
        else if (!inSequence && !glyphOfCodePoint.has(value)) glyphOfCodePoint.set(value, glyph);
      }
    }
  }
  return { width: 8, height, bytesPerRow: 1, glyphs, glyphOfCodePoint };
}

function parsePsf2(bytes) {
  const headerSize = bytes.readUInt32LE(8);
  const flags = bytes.readUInt32LE(12);
  const count = bytes.readUInt32LE(16);
  const glyphSize = bytes.readUInt32LE(20);
  const height = bytes.readUInt32LE(24);
  const width = bytes.readUInt32LE(28);
  const glyphs = [];
  for (let i = 0; i < count; ++i) {
    glyphs.push(bytes.subarray(headerSize + i * glyphSize, headerSize + (i + 1) * glyphSize));
  }
  const glyphOfCodePoint = new Map();
  if (flags & PSF2_HAS_UNICODE_TABLE) {
    const table = bytes.subarray(headerSize + count * glyphSize);
    let offset = 0;
    for (let glyph = 0; glyph < count && offset < table.length; ++glyph) {
      let inSequence = false;
      while (offset < table.length && table[offset] !== PSF2_SEPARATOR) {
        if (table[offset] === PSF2_START_SEQUENCE) {
          inSequence = true;
          ++offset;
          continue;
        }
        const { codePoint, length } = decodeUtf8(table, offset);
        offset += length;
        if (!inSequence && !glyphOfCodePoint.has(codePoint)) glyphOfCodePoint.set(codePoint, glyph);
      }
      ++offset;
    }
  }
  return { width, height, bytesPerRow: Math.ceil(width / 8), glyphs, glyphOfCodePoint };
}

function decodeUtf8(bytes, offset) {
  const first = bytes[offset];
  const length = first < 0x80 ? 1 : first < 0xe0 ? 2 : first < 0xf0 ? 3 : 4;
  let codePoint = length === 1 ? first : first & (0xff >> (length + 1));
  for (let i = 1; i < length; ++i) codePoint = (codePoint << 6) | (bytes[offset + i] & 0x3f);
  return { codePoint, length };
}

// Whether the font's glyph for `codePoint` is its own, not a stand-in that
// also serves another character of the code page.
function drawsAsItsOwn(font, glyph, codePoint) {
  return !CODE_POINTS.some(
    (other, code) =>
      code > 0 && other !== codePoint && other !== 0x20 && other !== 0xa0 && font.glyphOfCodePoint.get(other) === glyph,
  );
}

// The glyph of `codePoint`: from the first font that draws it as its own,
// else the first stand-in; then the same for its look-alike.
function findGlyph(fonts, codePoint) {
  for (const wanted of [codePoint, LOOK_ALIKES.get(codePoint) ?? codePoint]) {
    let standIn = null;
    for (const font of fonts) {
      const glyph = font.glyphOfCodePoint.get(wanted);
      if (glyph === undefined) continue;
      if (drawsAsItsOwn(font, glyph, wanted)) return font.glyphs[glyph];
      standIn ??= font.glyphs[glyph];
    }
    if (standIn) return standIn;
  }
  return null;
}

// The 256 glyphs of code page 437 as rows of 8 bits (bit 7 the leftmost
// pixel), looked up by Unicode code point as the page looks them up; codes
// 0, 32 and 255 are blank. A code no font has is null: there is no pattern
// to read it by.
export function loadCodePage437Glyphs(paths = FONT_PATHS) {
  const fonts = paths.map((path) => {
    const font = parsePsf(gunzipSync(readFileSync(path)));
    if (font.width !== GLYPH_WIDTH || font.height !== GLYPH_HEIGHT) {
      throw new Error(`expected an 8 x 16 font, ${path} is ${font.width} x ${font.height}`);
    }
    return font;
  });
  const blank = new Uint8Array(GLYPH_HEIGHT);
  return CODE_POINTS.map((codePoint, code) => {
    if (code === 0 || code === 32 || code === 255) return blank;
    const glyph = findGlyph(fonts, codePoint);
    return glyph ? Uint8Array.from(glyph) : null;
  });
}
