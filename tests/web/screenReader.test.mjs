// The screen reader itself, on a canvas painted here cell by cell from the
// font, so a failing page test can be trusted to be the page's fault.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { launchBrowser } from './support/browser.mjs';
import { DiskPage } from './support/diskPage.mjs';
import { loadCodePage437Glyphs } from './support/font.mjs';
import { CANVAS_HEIGHT, CANVAS_WIDTH, CELL_HEIGHT, CELL_WIDTH, PALETTE } from './support/screenReader.mjs';

const glyphs = loadCodePage437Glyphs();

// A minimal painter of text cells into RGBA pixels, the way the page must.
class PixelScreen {
  constructor() {
    this.rgba = new Uint8Array(CANVAS_WIDTH * CANVAS_HEIGHT * 4);
    for (let i = 0; i < this.rgba.length; i += 4) this.rgba[i + 3] = 255;
  }

  setPixel(px, py, rgb) {
    const offset = (py * CANVAS_WIDTH + px) * 4;
    this.rgba[offset] = rgb >> 16;
    this.rgba[offset + 1] = (rgb >> 8) & 0xff;
    this.rgba[offset + 2] = rgb & 0xff;
  }

  // Code `code` at cell (x, y), counted from 1; `ninthColumnRule` false
  // paints column 8 as background for every code.
  put(x, y, code, foreground, background, { ninthColumnRule = true, cursor = false } = {}) {
    const fg = parseInt(PALETTE[foreground].slice(1), 16);
    const bg = parseInt(PALETTE[background].slice(1), 16);
    for (let row = 0; row < CELL_HEIGHT; ++row) {
      for (let column = 0; column < CELL_WIDTH; ++column) {
        const bits = glyphs[code][row];
        let on = column < 8 ? (bits >> (7 - column)) & 1 : 0;
        if (column === 8 && ninthColumnRule && code >= 192 && code <= 223) on = bits & 1;
        if (cursor && row >= 14) on = 1;
        this.setPixel((x - 1) * CELL_WIDTH + column, (y - 1) * CELL_HEIGHT + row, on ? fg : bg);
      }
    }
  }

  write(x, y, text, foreground, background) {
    [...text].forEach((character, i) => this.put(x + i, y, character.charCodeAt(0), foreground, background));
  }
}

async function readBack(t, pixelScreen) {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const page = await browser.newPage();
  await page.setContent(`<canvas id="screen" width="${CANVAS_WIDTH}" height="${CANVAS_HEIGHT}"></canvas>`);
  await page.evaluate((base64) => {
    const bytes = Uint8ClampedArray.from(atob(base64), (character) => character.charCodeAt(0));
    const canvas = document.getElementById('screen');
    canvas.getContext('2d').putImageData(new ImageData(bytes, canvas.width, canvas.height), 0, 0);
  }, Buffer.from(pixelScreen.rgba).toString('base64'));
  return (await new DiskPage('about:blank', browser, page).snapshot()).screen;
}

test('the reader gives back the characters and colours painted on a canvas', async (t) => {
  const painted = new PixelScreen();
  painted.write(5, 2, 'MAIN MENU', 11, 7);
  painted.put(1, 1, 201, 1, 7);  // the frame's top left corner, then its line
  painted.put(2, 1, 205, 1, 7);
  painted.put(3, 1, 205, 1, 7, { ninthColumnRule: false });
  painted.put(1, 3, 24, 11, 0);  // an arrow of the low control codes
  painted.put(10, 10, 'g'.charCodeAt(0), 15, 4, { cursor: true });
  painted.put(11, 10, 32, 14, 1, { cursor: true });
  painted.put(80, 25, 32, 15, 6);
  painted.setPixel(40 * CELL_WIDTH + 3, 12 * CELL_HEIGHT + 5, 0x123456);
  const screen = await readBack(t, painted);

  assert.equal(screen.textAt(5, 2, 9), 'MAIN MENU');
  assert.deepEqual(
    { code: screen.cell(5, 2).code, foreground: screen.cell(5, 2).foreground, background: screen.cell(5, 2).background },
    { code: 77, foreground: 11, background: 7 },
  );
  assert.ok(screen.showsAt(1, 1, '\u2554\u2550'));
  assert.equal(screen.cell(2, 1).exact, true, 'the ninth column repeats the eighth for a line glyph');
  assert.equal(screen.cell(3, 1).exact, false, 'a line glyph without its ninth column is a wrong picture');
  assert.equal(screen.cell(1, 3).code, 24);
  assert.deepEqual(screen.cursor, { x: 11, y: 10 });
  assert.equal(screen.cell(10, 10).code, 'g'.charCodeAt(0), 'a glyph under the cursor still reads');
  assert.equal(screen.cell(11, 10).background, 1);
  assert.equal(screen.cell(80, 25).background, 6);
  assert.equal(screen.cell(1, 25).background, 0);
  assert.deepEqual([...screen.offPalette.keys()], ['#123456/255']);
  assert.equal(screen.cell(41, 13).exact, false);
  assert.deepEqual(
    screen.inexactCells().map(({ x, y }) => [x, y]),
    [[3, 1], [41, 13]],
  );
});
