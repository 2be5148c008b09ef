// The page around the screen: the canvas scaled to the window by whole
// device pixels, its buffer holding exactly the device pixels it covers,
// the keys reaching the disk whatever the reader clicked or selected, and
// the text copy for screen readers.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { needsChromium } from './support/browser.mjs';

import { DiskPage, highlightedEntry, menuShown } from './support/diskPage.mjs';
import { CANVAS_HEIGHT, CANVAS_WIDTH, PALETTE } from './support/screenReader.mjs';

// Window sizes, device pixel ratios and the whole number of device pixels
// each PC pixel takes there: the largest that fits.
const WINDOWS = [
  { width: 800, height: 450, ratio: 1, scale: 1 },
  { width: 1280, height: 800, ratio: 1, scale: 1 },
  { width: 1600, height: 900, ratio: 1, scale: 2 },
  { width: 1500, height: 1200, ratio: 1, scale: 2 },
  { width: 2200, height: 1300, ratio: 1, scale: 3 },
  { width: 1280, height: 720, ratio: 1.25, scale: 2 },
  { width: 1280, height: 720, ratio: 1.5, scale: 2 },
  { width: 1280, height: 720, ratio: 1.75, scale: 3 },
  { width: 1280, height: 720, ratio: 2, scale: 3 },
];

function canvasLayout(page) {
  return page.$eval('#screen', (canvas) => {
    const box = canvas.getBoundingClientRect();
    return {
      bufferWidth: canvas.width,
      bufferHeight: canvas.height,
      left: box.left,
      top: box.top,
      width: box.width,
      height: box.height,
      right: box.right,
      bottom: box.bottom,
      ratio: window.devicePixelRatio,
    };
  });
}

// Browsers place boxes in steps of 1/64 of a CSS pixel, which they snap to
// device pixels when painting.
const nearly = (a, b) => Math.abs(a - b) < 0.05;

test('the screen is scaled by a whole number of device pixels, its buffer one to one with them', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  for (const { width, height, ratio, scale } of WINDOWS) {
    await t.test(`${width} x ${height} at ${ratio}`, async () => {
      // Headless Chromium tells a page of an emulated ratio's change only
      // once; a change of size in between tells it every time, by a resize.
      await disk.page.setViewport({ width: width - 1, height, deviceScaleFactor: ratio });
      await disk.page.setViewport({ width, height, deviceScaleFactor: ratio });
      // Laid out for this window: the buffer and the box agree.
      await disk.page.waitForFunction(
        (expected) => {
          const canvas = document.getElementById('screen');
          const covered = canvas.getBoundingClientRect().width * devicePixelRatio;
          return canvas.width === expected && Math.abs(covered - expected) < 0.05;
        },
        { timeout: 5000 },
        CANVAS_WIDTH * scale,
      ).catch(() => {});
      const layout = await canvasLayout(disk.page);
      assert.equal(layout.ratio, ratio);
      assert.deepEqual(
        { bufferWidth: layout.bufferWidth, bufferHeight: layout.bufferHeight },
        { bufferWidth: CANVAS_WIDTH * scale, bufferHeight: CANVAS_HEIGHT * scale },
      );
      assert.ok(nearly(layout.width * ratio, CANVAS_WIDTH * scale) && nearly(layout.height * ratio, CANVAS_HEIGHT * scale),
        `the canvas covers ${CANVAS_WIDTH * scale} x ${CANVAS_HEIGHT * scale} device pixels, not ${layout.width * ratio} x ${layout.height * ratio}`);
      assert.ok(nearly(layout.left * ratio, Math.round(layout.left * ratio)) && nearly(layout.top * ratio, Math.round(layout.top * ratio)),
        `the canvas starts on a whole device pixel, not at ${layout.left * ratio}, ${layout.top * ratio}`);
      assert.ok(layout.left >= 0 && layout.top >= 0 && layout.right <= width + 0.01 && layout.bottom <= height + 0.01,
        'the screen fits the window');
      assert.ok(menuShown(await disk.screen()), 'the menu reads the same at any size');
    });
  }
  disk.assertNoErrors();
});

test('keys reach the disk after a click anywhere and over a selected text copy', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  await disk.page.mouse.click(5, 5);
  await disk.page.click('#screen');
  await disk.press('ArrowDown');
  await disk.waitForScreen((s) => highlightedEntry(s) === 2, 'entry 2 after a click');

  // The text copy is there to be selected and copied: Ctrl-C over a
  // selection copies it and does not break into the menu.
  await disk.page.evaluate(() => {
    const range = document.createRange();
    range.selectNodeContents(document.getElementById('screen-text'));
    getSelection().removeAllRanges();
    getSelection().addRange(range);
  });
  await disk.press('c', ['Control']);
  await disk.press('ArrowDown');
  await disk.waitForScreen((s) => highlightedEntry(s) === 3, 'entry 3 after copying');
  assert.equal(await disk.state(), 'running');
  disk.assertNoErrors();
});

// Any node of the accessibility tree whose name holds `text`.
function findInTree(node, text) {
  if (!node) return null;
  if (typeof node.name === 'string' && node.name.includes(text)) return node;
  for (const child of node.children ?? []) {
    const found = findInTree(child, text);
    if (found) return found;
  }
  return null;
}

test('the text copy is there for screen readers and takes no room on the page', needsChromium, async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  const tree = await disk.page.accessibility.snapshot({ interestingOnly: false });
  assert.ok(findInTree(tree, 'ORVEL POETRY  1980-1990'), 'the menu\'s text is in the accessibility tree');
  const box = await disk.page.$eval('#screen-text', (element) => {
    const rect = element.getBoundingClientRect();
    return { width: rect.width, height: rect.height };
  });
  assert.ok(box.width <= 1 && box.height <= 1, `the text copy shows as at most one pixel, not ${box.width} x ${box.height}`);
  disk.assertNoErrors();
});

// The canvas's own device pixels, as they are.
function devicePixelsInPage() {
  const canvas = document.getElementById('screen');
  const copy = document.createElement('canvas');
  copy.width = canvas.width;
  copy.height = canvas.height;
  const context = copy.getContext('2d', { willReadFrequently: true });
  context.drawImage(canvas, 0, 0);
  const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
  let binary = '';
  for (let offset = 0; offset < pixels.length; offset += 0x8000) {
    binary += String.fromCharCode.apply(null, pixels.subarray(offset, offset + 0x8000));
  }
  return { width: copy.width, height: copy.height, pixels: btoa(binary) };
}

test('in a window narrower than the PC\'s screen no pixel of a glyph or a frame is lost', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  const { screen, pixels: picture } = await disk.snapshot();
  await disk.page.setViewport({ width: 600, height: 400, deviceScaleFactor: 1 });
  await disk.page.waitForFunction(() => document.getElementById('screen').width === 600, { timeout: 5000 });
  const raw = await disk.page.evaluate(devicePixelsInPage);
  const device = Buffer.from(raw.pixels, 'base64');
  const rgbAt = (bytes, width, x, y) => {
    const at = (y * width + x) * 4;
    return (bytes[at] << 16) | (bytes[at + 1] << 8) | bytes[at + 2];
  };
  // Each PC pixel in a colour other than its cell's background still
  // colours the device pixel over it, however faintly.
  const lost = [];
  for (let y = 0; y < CANVAS_HEIGHT; ++y) {
    for (let x = 0; x < CANVAS_WIDTH; ++x) {
      const column = Math.floor(x / 9) + 1;
      const row = Math.floor(y / 16) + 1;
      if (screen.cursor && screen.cursor.x === column && screen.cursor.y === row) continue;
      const background = parseInt(PALETTE[screen.cell(column, row).background].slice(1), 16);
      if (rgbAt(picture, CANVAS_WIDTH, x, y) === background) continue;
      const dx = Math.floor(((x + 0.5) * raw.width) / CANVAS_WIDTH);
      const dy = Math.floor(((y + 0.5) * raw.height) / CANVAS_HEIGHT);
      if (rgbAt(device, raw.width, dx, dy) === background) lost.push(`(${x}, ${y}) in cell (${column}, ${row})`);
    }
  }
  assert.deepEqual(lost.slice(0, 10), [], `${lost.length} PC pixels lost`);
  disk.assertNoErrors();
});
