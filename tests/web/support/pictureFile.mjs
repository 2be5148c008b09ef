// The whole-screen pictures of tests/pictures/ (see its README): each cell's
// code page 437 code and attribute byte, and how a canvas read back by
// screenReader.mjs differs from one.
import { readFileSync } from 'node:fs';

import { COLUMNS, ROWS, codeOfText, readingOfCode } from './screenReader.mjs';

const PICTURES = new URL('../../pictures/', import.meta.url);

// The picture files' own signs for the two codes that have no glyph of their own.
const SIGN_OF_CODE_0 = '\u2400';
const SIGN_OF_CODE_255 = '\u237d';
const BLANK = 32;
const BLINK = 0x80;

// Reads tests/pictures/NAME.screen as { name, lines, codes, attributes }:
// the 25 rows as text (80 characters each), as codes and as attribute
// bytes, row 1 first. A malformed file throws, naming the line.
export function loadPicture(name) {
  const lines = readFileSync(new URL(`${name}.screen`, PICTURES), 'utf8').split('\n');
  const fail = (why) => {
    throw new Error(`tests/pictures/${name}.screen: ${why}`);
  };
  const at = lines.indexOf('characters');
  if (at < 0 || lines[at + 1 + ROWS] !== 'attributes' || lines[at + 2 + 2 * ROWS] !== 'legend') {
    fail(`the lines "characters", "attributes" and "legend" are not ${ROWS + 1} lines apart`);
  }
  const legend = new Map();
  for (const line of lines.slice(at + 3 + 2 * ROWS).filter(Boolean)) {
    const match = /^(.) 0x([0-9A-Fa-f]{2})( .*)?$/.exec(line);
    if (!match) fail(`the legend line "${line}" is not "L 0xNN words"`);
    legend.set(match[1], parseInt(match[2], 16));
  }
  const codes = lines.slice(at + 1, at + 1 + ROWS).map((line, index) => {
    const characters = [...line];
    if (characters.length > COLUMNS) fail(`row ${index + 1} has more than ${COLUMNS} characters`);
    const row = characters.map((character) => {
      if (character === SIGN_OF_CODE_0) return 0;
      if (character === SIGN_OF_CODE_255) return 255;
      const code = codeOfText(character);
      if (code === undefined) fail(`row ${index + 1} has "${character}", which code page 437 lacks`);
      return code;
    });
    while (row.length < COLUMNS) row.push(BLANK);
    return row;
  });
  const attributes = lines.slice(at + 2 + ROWS, at + 2 + 2 * ROWS).map((line, index) => {
    const letters = [...line];
    if (letters.length !== COLUMNS) fail(`attribute row ${index + 1} has ${letters.length} letters, not ${COLUMNS}`);
    return letters.map((letter) => {
      if (!legend.has(letter)) fail(`attribute row ${index + 1} has "${letter}", which the legend lacks`);
      const attribute = legend.get(letter);
      // A blinking cell shows its glyph only half of the time: no picture needs one yet.
      if (attribute & BLINK) fail(`the legend's "${letter}" blinks, which a canvas comparison cannot pin`);
      return attribute;
    });
  });
  // Every character of code page 437 is one UTF-16 unit, so a row's index is its column.
  const text = lines.slice(at + 1, at + 1 + ROWS).map((line) => line.padEnd(COLUMNS));
  return { name, lines: text, codes, attributes };
}

// Where the picture shows `text`, as { x, y } counted from 1; throws unless
// it shows it exactly once, so a layout read from it cannot be ambiguous.
export function positionIn(picture, text) {
  const found = [];
  picture.lines.forEach((line, index) => {
    for (let x = line.indexOf(text); x >= 0; x = line.indexOf(text, x + 1)) found.push({ x: x + 1, y: index + 1 });
  });
  if (found.length !== 1) throw new Error(`${picture.name} shows "${text}" ${found.length} times, not once`);
  return found[0];
}

// Whether `text` has the form of "Mon 3 Sep 1990", blanks after it: letters
// ('a'), digits ('9', '0' for one that may be missing) and blanks as `form` shows.
function hasForm(text, form) {
  let at = 0;
  for (const want of form) {
    const got = text[at] ?? ' ';
    const letter = /[A-Za-z]/.test(got);
    const digit = /[0-9]/.test(got);
    if (want === '0' && !digit) continue;  // an optional digit, not there
    if ((want === 'a' && !letter) || (want === '9' && !digit) || (want === ' ' && got !== ' ')) return false;
    ++at;
  }
  return text.slice(at).trim() === '';
}

// The menu writes today's date on row 2 from column 61, where the pictures
// have the scenario tests' Monday the 3rd of September 1990; they pin its
// form. A date in that form is written over with the pictures' one, each
// cell keeping the colours it was read in; a blank of today's date that
// takes a letter of the pictures' one takes the text colour of the date's
// first letter, as the menu writes the date in one colour.
export const DATE_COLUMN = 61;
const DATE_END = 78;
const PICTURE_DATE = 'Mon 3 Sep 1990';

export function withThePicturesDate(screen) {
  if (!hasForm(screen.textAt(DATE_COLUMN, 2, DATE_END - DATE_COLUMN + 1), 'aaa 90 aaa 9999')) return screen;
  const { foreground } = screen.cell(DATE_COLUMN, 2);
  for (let x = DATE_COLUMN; x <= DATE_END; ++x) {
    const cell = screen.cell(x, 2);
    cell.code = codeOfText(PICTURE_DATE[x - DATE_COLUMN] ?? ' ');
    cell.foreground ??= foreground;
  }
  return screen;
}

// The cell as the canvas shows it: a blank, or a glyph in the same colour as
// its background, is one colour and reads back as a blank with no text colour.
function expectedCell(code, attribute) {
  const foreground = attribute & 0x0f;
  const background = attribute >> 4;
  const reading = readingOfCode(code);
  if (reading === BLANK || foreground === background) return { code: BLANK, foreground: null, background };
  return { code: reading, foreground, background };
}

const describe = ({ code, foreground, background }) =>
  `code ${code} in ${foreground ?? 'no colour'} on ${background}`;

// The cells where `screen` (a decoded canvas) differs from `picture`, at most
// `limit` of them, first row first, each as "(x, y): ...". A blank compares
// by its background only, as it has no text colour to see.
export function pictureDifferences(screen, picture, limit = 10) {
  const found = [];
  for (let y = 1; y <= ROWS && found.length < limit; ++y) {
    for (let x = 1; x <= COLUMNS && found.length < limit; ++x) {
      const want = expectedCell(picture.codes[y - 1][x - 1], picture.attributes[y - 1][x - 1]);
      const cell = screen.cell(x, y);
      const got = { code: cell.code, foreground: cell.code === BLANK ? null : cell.foreground, background: cell.background };
      if (got.code !== want.code || got.foreground !== want.foreground || got.background !== want.background) {
        found.push(`(${x}, ${y}): the picture has ${describe(want)}, the canvas ${describe(got)}`);
      }
    }
  }
  return found;
}
