// The main menu in the browser: its cells and colours as drawn on the
// canvas, the text copy beside it, the moving highlight, the screens its
// keys open and the end of the disk.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  DiskPage,
  MENU_ENTRIES,
  exitQuestionShown,
  firstPageShown,
  helpShown,
  highlightedEntry,
  menuShown,
  noticeShown,
  setupQuestionShown,
} from './support/diskPage.mjs';
import { DATE_COLUMN, loadPicture, pictureDifferences, withThePicturesDate } from './support/pictureFile.mjs';
import { COLOUR, COLUMNS, ROWS, codeOfText, readingOfText } from './support/screenReader.mjs';

// Shades, box lines and blocks of code page 437, which the text copy leaves out.
const FIRST_DRAWING_CODE = 176;
const LAST_DRAWING_CODE = 223;
const BLANK = 32;
const ENTER_ARROW = 27;
const ENTER_CORNER = 217;

const { black, red, lightGrey, lightCyan, yellow, white } = COLOUR;

const DAY_NAMES = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
const MONTH_NAMES = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

// Today as the menu writes it, by the browser's own clock and time zone.
async function browserDate(disk) {
  const [day, date, month, year] = await disk.page.evaluate(() => {
    const now = new Date();
    return [now.getDay(), now.getDate(), now.getMonth(), now.getFullYear()];
  });
  return `${DAY_NAMES[day]} ${date} ${MONTH_NAMES[month]} ${year}`;
}

// Every cell of `text` at (x, y) in the given colours; blanks only by their
// background, as a blank has no text colour to see.
function assertText(screen, x, y, text, foreground, background) {
  assert.ok(screen.showsAt(x, y, text), `"${text}" at (${x}, ${y}); the row reads "${screen.row(y)}"`);
  [...text].forEach((character, i) => {
    const cell = screen.cell(x + i, y);
    assert.equal(cell.background, background, `background of "${character}" at (${x + i}, ${y})`);
    if (character !== ' ') assert.equal(cell.foreground, foreground, `colour of "${character}" at (${x + i}, ${y})`);
  });
}

test('the main menu shows its windows, texts and colours cell by cell', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  const screen = await disk.screen();

  // Every cell's character and colours as the menu's picture has them, and
  // in place of the picture's date the browser's own today.
  assertText(screen, DATE_COLUMN, 2, await browserDate(disk), lightCyan, lightGrey);
  assert.deepEqual(pictureDifferences(withThePicturesDate(screen), loadPicture('main-menu')), [],
    'the canvas differs from the main menu\'s picture');

  // A frame's double line drawn across the ninth pixel column joins its
  // neighbour; drawn without it, the cell matches no glyph and shows here.
  assert.deepEqual(screen.inexactCells(), [], 'every cell is a glyph of the font in two palette colours');
  assert.deepEqual([...screen.offPalette], [], 'no pixel outside the sixteen colours');

  const withCursor = await disk.waitForScreen((s) => s.cursor !== null, 'the blinking cursor');
  assert.deepEqual(withCursor.cursor, { x: 38, y: 20 }, 'the cursor waits in the choice field');
  disk.assertNoErrors();
});

test('the text copy holds the reading text of the canvas, on every kind of screen', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  const screens = [
    ['the main menu', async () => {}],
    ['the help screen', async () => {
      await disk.press('F1');
      await disk.waitForScreen(helpShown, 'the help screen');
    }],
    ['a document page', async () => {
      await disk.press('Space');
      await disk.waitForMenu();
      await disk.press('3');
      await disk.waitForScreen((s) => firstPageShown(s, 'L U M E R I S'), 'Lumeris2');
    }],
  ];
  for (const [name, reach] of screens) {
    await reach();
    const { screen, text } = await disk.snapshot();
    assert.deepEqual([...screen.offPalette], [], `${name}: no pixel outside the sixteen colours`);
    // The canvas as the text copy gives it: frame lines and blocks read as
    // blanks, the Enter key's picture as "Enter", blanks at the ends of
    // rows dropped, empty rows above and below the text dropped.
    const rows = [];
    for (let row = 1; row <= ROWS; ++row) {
      const codes = [];
      for (let column = 1; column <= COLUMNS; ++column) {
        const code = screen.cell(column, row).code;
        // The PC's picture of the Enter key (as the help has it) reads as its name.
        if (code === ENTER_ARROW && column < COLUMNS && screen.cell(column + 1, row).code === ENTER_CORNER) {
          codes.push(...[...'Enter'].map((character) => character.charCodeAt(0)));
          ++column;
          continue;
        }
        codes.push(code >= FIRST_DRAWING_CODE && code <= LAST_DRAWING_CODE ? BLANK : code);
      }
      while (codes.length > 0 && codes[codes.length - 1] === BLANK) codes.pop();
      rows.push(codes);
    }
    while (rows.length > 0 && rows[0].length === 0) rows.shift();
    while (rows.length > 0 && rows[rows.length - 1].length === 0) rows.pop();
    const lines = text.split('\n');
    assert.equal(lines.length, rows.length, `${name}: one line for each row from the first to the last with text`);
    const differences = [];
    lines.forEach((line, index) => {
      const characters = [...line];
      if (characters.length !== rows[index].length) {
        differences.push(`line ${index + 1} has ${characters.length} characters, the row ${rows[index].length}`);
        return;
      }
      characters.forEach((character, column) => {
        const code = codeOfText(character);
        if (code >= FIRST_DRAWING_CODE && code <= LAST_DRAWING_CODE) {
          differences.push(`line ${index + 1}, column ${column + 1}: the drawing character "${character}"`);
        }
        const reading = readingOfText(character);
        if (reading === undefined) return;  // a character the font cannot show
        if (reading !== rows[index][column]) {
          differences.push(`line ${index + 1}, column ${column + 1}: text "${character}", canvas code ${rows[index][column]}`);
        }
      });
    });
    assert.deepEqual(differences, [], `${name}: the text copy and the canvas agree`);
  }
  disk.assertNoErrors();
});

test('the arrows move the red highlight and wrap round at both ends', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  const steps = [
    ['ArrowUp', 7],
    ['ArrowDown', 1],
    ['ArrowDown', 2],
    ['ArrowDown', 3],
    ['ArrowUp', 2],
    ['ArrowUp', 1],
    ['ArrowUp', 7],
    ['ArrowUp', 6],
    ['ArrowDown', 7],
    ['ArrowDown', 1],
  ];
  for (const [key, entry] of steps) {
    await disk.press(key);
    const screen = await disk.waitForScreen((s) => highlightedEntry(s) === entry, `entry ${entry} highlighted after ${key}`);
    MENU_ENTRIES.forEach(({ label, x, y }, index) => {
      const expected = index + 1 === entry ? red : black;
      assertText(screen, x, y, label, white, expected);
    });
  }
  disk.assertNoErrors();
});

test('digits, F1, F3 and Esc on the main menu, and the end of the disk', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  const targetsBefore = (await disk.browser.pages()).length;

  await disk.press('F1');
  const help = await disk.waitForScreen(helpShown, 'the help screen');
  // Symbols of the low codes, from the second font: arrows and the Enter key.
  assertText(help, 6, 6, '\u2191 \u2193      : Moves the red highlighter bar', lightCyan, black);
  assertText(help, 6, 7, '\u2190\u2518       : Enters your selection', lightCyan, black);
  assertText(help, 34, 2, 'HELP', white, black);
  assertText(help, 59, 2, 'ORVEL POETRY', yellow, black);
  const f1 = (await disk.keysSeen()).find((key) => key.key === 'F1');
  assert.equal(f1?.prevented, true, 'F1 is kept from the browser');
  assert.equal((await disk.browser.pages()).length, targetsBefore, 'no help page of the browser opened');
  assert.equal(disk.page.url(), disk.url, 'the page stays');
  await disk.press('x');
  await disk.waitForMenu();

  await disk.press('F3');
  await disk.waitForScreen(noticeShown, 'the notice');
  await disk.press('Enter');
  await disk.waitForMenu();

  await disk.press('2');
  await disk.waitForScreen((s) => firstPageShown(s, 'L U M E R I S'), 'Lumeris1');
  await disk.press('Escape');
  await disk.waitForMenu();

  await disk.press('Escape');
  const question = await disk.waitForScreen(exitQuestionShown, 'the exit question');
  assertText(question, 52, 13, 'N', red, black);
  await disk.press('y');
  await disk.waitForState('ended');
  const notice = await disk.screen();
  assert.ok(notice.text().trim().length > 0, 'the end notice shows on the canvas');
  assert.deepEqual([...notice.offPalette], [], 'the end notice keeps to the sixteen colours');
  assert.deepEqual(notice.inexactCells(), [], 'the end notice is drawn in the screen\'s own glyphs');
  assert.equal(menuShown(notice), false);

  await disk.press('Space');
  await disk.waitForState('running');
  const again = await disk.waitForMenu();
  assert.equal(highlightedEntry(again), 1);
  assert.equal(setupQuestionShown(again), false, 'the settings are kept: no setup');
  disk.assertNoErrors();
});
