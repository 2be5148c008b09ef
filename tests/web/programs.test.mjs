// What the menu starts, in the page: the pager, the Selantara viewer and
// Ombrela, and the break key that ends only the running program.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { needsChromium } from './support/browser.mjs';

import {
  DiskPage,
  firstPageShown,
  highlightedEntry,
  menuShown,
  ombrelaShown,
  viewerTitleShown,
} from './support/diskPage.mjs';
import { CANVAS_WIDTH, CELL_HEIGHT, CELL_WIDTH, COLOUR } from './support/screenReader.mjs';

const { black, blue, cyan, magenta, brown, red, lightMagenta, lightBlue } = COLOUR;

test('a document pages on SPACE and Esc brings the menu back', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  await disk.press('1');
  const first = await disk.waitForScreen((s) => firstPageShown(s, 'A L D O R I A'), 'the first page of Aldoria');
  assert.ok(first.showsAt(1, 1, '\u2554'), 'the reading window is framed');
  assert.equal(first.cell(40, 12).background, black);
  assert.equal(first.cell(31, 24).foreground, COLOUR.white, 'white print, as chosen in the setup');
  assert.equal(first.cell(80, 12).background, black, 'column 80 stays black');

  await disk.press('Space');
  const second = await disk.waitForScreen((s) => s.showsAt(8, 2, 'ALDORIA'), 'the second page of Aldoria');
  assert.equal(second.showsAt(31, 24, 'F1 - HELP'), false, 'only the first page has the hint');

  await disk.press('Escape');
  assert.equal(highlightedEntry(await disk.waitForMenu()), 1);
  disk.assertNoErrors();
});

// Background colours of the title picture, as in the viewer's band and
// silhouette tables: (x, y) and the colour shown.
const TITLE_SAMPLES = [
  [1, 1, cyan], [77, 2, cyan], [78, 2, black], [10, 4, magenta], [38, 4, black],
  [10, 6, brown], [27, 6, brown], [28, 6, black], [77, 11, brown], [40, 8, black],
  [10, 15, red], [20, 18, black], [21, 19, black], [58, 19, blue], [10, 21, blue], [10, 22, black],
];

test('6 runs the viewer: its title picture, 27 keys and back to the menu', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  await disk.press('6');
  const title = await disk.waitForScreen(viewerTitleShown, 'the Selantara title');
  for (const [x, y, colour] of TITLE_SAMPLES) {
    assert.equal(title.cell(x, y).background, colour, `background at (${x}, ${y})`);
  }
  assert.equal(title.cell(33, 23).foreground, lightMagenta);
  // Every pixel of the brown band left of the sail: rows 6-11, columns 1-27.
  const { pixels } = await disk.snapshot();
  const offBrown = [];
  for (let py = 5 * CELL_HEIGHT; py < 11 * CELL_HEIGHT; ++py) {
    for (let px = 0; px < 27 * CELL_WIDTH; ++px) {
      const offset = (py * CANVAS_WIDTH + px) * 4;
      const [r, g, b] = pixels.subarray(offset, offset + 3);
      if (r !== 0xaa || g !== 0x55 || b !== 0x00) offBrown.push([px, py, r, g, b]);
    }
  }
  assert.deepEqual(offBrown.slice(0, 3), [], 'the brown band is exactly #AA5500');
  assert.deepEqual([...title.offPalette], []);

  // The title and pages 1 to 25 each take one key; page 26 waits for the 27th.
  let previous = title.text();
  for (let key = 1; key <= 26; ++key) {
    await disk.press('x');
    const page = await disk.waitForScreen((s) => s.text() !== previous, `page ${key}`);
    previous = page.text();
    if (key === 1) {
      assert.ok(page.showsAt(22, 3, 'ONE'), 'page 1 has its heading in column 22, row 3');
      assert.equal(page.cell(22, 3).foreground, lightMagenta);
    }
    if (key === 11) {
      assert.ok(page.showsAt(22, 3, 'TEN'));
      assert.equal(page.cell(22, 3).foreground, lightBlue, 'from page 11 on the text is light blue');
    }
    if (key === 25) assert.ok(page.showsAt(22, 3, 'TWENTY-ONE'), 'page 25 begins the last poem');
    if (key === 26) {
      assert.equal(page.row(1).trim(), '', 'page 26 continues the poem: its first line is empty');
      assert.equal(page.rowContains(3, 'TWENTY-ONE'), false);
    }
    assert.equal(menuShown(page), false, `page ${key} is not the menu`);
  }
  await disk.press('x');
  assert.equal(highlightedEntry(await disk.waitForMenu()), 1);
  disk.assertNoErrors();
});

// The break key as a browser sends it: Ctrl-C, and Ctrl+Break (whose key
// a browser names Cancel).
const CONTROL = 2;  // the DevTools protocol's modifier bit
const BREAK_KEYS = [
  { name: 'Ctrl-C', options: {}, press: (disk) => disk.press('c', ['Control']) },
  {
    name: 'Ctrl+Break',
    options: needsChromium,
    press: (disk) => disk.dispatchRawKey({ key: 'Cancel', code: 'Pause', windowsVirtualKeyCode: 3, modifiers: CONTROL }),
  },
];

test('the break key ends only the viewer; on the menu it ends the menu', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  for (const breakKey of BREAK_KEYS) {
    await t.test(breakKey.name, breakKey.options, async () => {
      await disk.press('6');
      await disk.waitForScreen(viewerTitleShown, 'the Selantara title');
      await disk.press('x');
      await disk.waitForScreen((s) => s.showsAt(22, 3, 'ONE'), 'page 1');
      await breakKey.press(disk);
      await disk.waitForMenu();
      assert.equal(await disk.state(), 'running');

      await breakKey.press(disk);
      await disk.waitForState('ended');
      assert.equal(menuShown(await disk.screen()), false);
      await disk.press('Enter');
      await disk.waitForMenu();
    });
  }
  disk.assertNoErrors();
});

test('7 runs Ombrela; any key ends it and the menu comes back', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  await disk.press('7');
  const first = await disk.waitForScreen(ombrelaShown, 'Ombrela');
  assert.deepEqual([...first.offPalette], [], 'Ombrela keeps to the sixteen colours');
  await disk.waitForScreen((s) => ombrelaShown(s) && s.text() !== first.text(), 'the rain falling');
  await disk.press('Escape');
  assert.equal(highlightedEntry(await disk.waitForMenu()), 1);
  disk.assertNoErrors();
});
