// The page around the screen: the canvas scaled to the window by whole
// device pixels, its buffer holding exactly the device pixels it covers,
// the keys reaching the disk whatever the reader clicked or selected, and
// the text copy for screen readers.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { inFirefox, needsChromium } from './support/browser.mjs';

import { DiskPage, highlightedEntry, menuShown, setupQuestionShown } from './support/diskPage.mjs';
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

// The canvas's box, buffer and picture once the page has laid itself out
// for this window: the page says which window it laid out for.
async function laidOutFor(page, width, height, ratio) {
  await page.waitForFunction(
    (wanted) => document.body.dataset.layout === wanted,
    { timeout: 10_000 },
    `${width}x${height}@${ratio}`,
  );
  return page.$eval('#screen', (canvas) => {
    const box = canvas.getBoundingClientRect();
    const [left, top, width, height] = canvas.dataset.picture.split(' ').map(Number);
    return {
      bufferWidth: canvas.width,
      bufferHeight: canvas.height,
      box: { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height },
      picture: { left, top, width, height },
      ratio: window.devicePixelRatio,
    };
  });
}

// Browsers place boxes in steps of 1/64 (Chromium) or 1/60 (Firefox) of a
// CSS pixel; an edge on a whole device pixel is one within a small part of it.
const onDevicePixel = (cssLength, ratio) => Math.abs(cssLength * ratio - Math.round(cssLength * ratio)) < 0.01;

// The canvas lies on whole device pixels, its buffer one to one with them,
// the picture inside it, and the whole of it inside the window.
function assertCrisp(layout, width, height, ratio, description) {
  const { box, picture } = layout;
  assert.equal(layout.ratio, ratio);
  for (const [edge, value] of Object.entries(box)) {
    assert.ok(onDevicePixel(value, ratio), `${description}: the box's ${edge} at ${value * ratio} device pixels`);
  }
  assert.deepEqual(
    { width: layout.bufferWidth, height: layout.bufferHeight },
    { width: Math.round(box.width * ratio), height: Math.round(box.height * ratio) },
    `${description}: the buffer has the box's device pixels`,
  );
  assert.ok(picture.left >= 0 && picture.top >= 0 && picture.left + picture.width <= layout.bufferWidth &&
    picture.top + picture.height <= layout.bufferHeight, `${description}: the picture lies inside the canvas`);
  assert.ok(layout.bufferWidth - picture.width < 24 && layout.bufferHeight - picture.height < 24,
    `${description}: the canvas is at most a few device pixels larger than its picture`);
  assert.ok(box.left >= 0 && box.top >= 0 && box.right <= width + 0.01 && box.bottom <= height + 0.01,
    `${description}: the screen fits the window`);
}

test('the screen is scaled by a whole number of device pixels, its buffer one to one with them', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  for (const { width, height, ratio, scale } of WINDOWS) {
    await t.test(`${width} x ${height} at ${ratio}`, async () => {
      // Headless Chromium tells a page of an emulated ratio's change only
      // once; a change of size in between tells it every time, by a resize.
      await disk.page.setViewport({ width: width - 1, height, deviceScaleFactor: ratio });
      await disk.page.setViewport({ width, height, deviceScaleFactor: ratio });
      const layout = await laidOutFor(disk.page, width, height, ratio);
      assertCrisp(layout, width, height, ratio, `${width} x ${height} at ${ratio}`);
      assert.deepEqual({ width: layout.picture.width, height: layout.picture.height },
        { width: CANVAS_WIDTH * scale, height: CANVAS_HEIGHT * scale }, `each PC pixel ${scale} x ${scale} device pixels`);
      assert.ok(menuShown(await disk.screen()), 'the menu reads the same at any size');
    });
  }
  disk.assertNoErrors();
});

// Phones and tablets at the ratios they come with: the screen fills the
// room it has, on whole device pixels all the same.
const TOUCH_WINDOWS = [
  { width: 800, height: 1280, ratio: 1.25 },
  { width: 1024, height: 600, ratio: 1.5 },
  { width: 600, height: 960, ratio: 1.75 },
  { width: 768, height: 1024, ratio: 2 },
  { width: 412, height: 915, ratio: 2.625 },
  { width: 360, height: 640, ratio: 3 },
];

test('at every pixel ratio the canvas lies on whole device pixels and shows no blur', async (t) => {
  const disk = await DiskPage.open(t, {
    beforeNavigation: (page) => page.setViewport({ width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true }),
  });
  await disk.waitForScreen(setupQuestionShown, 'the colour setup');
  await disk.press('n');
  await disk.waitForMenu();
  for (const { width, height, ratio } of TOUCH_WINDOWS) {
    await t.test(`${width} x ${height} at ${ratio}`, async () => {
      await disk.page.setViewport({ width: width - 1, height, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
      await disk.page.setViewport({ width, height, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
      const layout = await laidOutFor(disk.page, width, height, ratio);
      assertCrisp(layout, width, height, ratio, `${width} x ${height} at ${ratio}`);
      assert.ok(menuShown(await disk.screen()), 'the menu reads the same at any ratio');
      if (inFirefox) return;
      // What the browser shows: every device pixel over the picture in one
      // of the sixteen colours, none blended with its neighbours.
      // The cursor is a box of its own over the canvas, left out here.
      const { box, picture } = layout;
      await disk.page.$eval('#cursor', (cursor) => { cursor.style.visibility = 'hidden'; });
      const shot = await disk.page.screenshot({ encoding: 'base64', captureBeyondViewport: false });
      await disk.page.$eval('#cursor', (cursor) => { cursor.style.visibility = ''; });
      const blended = await disk.page.evaluate(async (png, area, palette) => {
        const image = new Image();
        image.src = `data:image/png;base64,${png}`;
        await image.decode();
        const copy = document.createElement('canvas');
        copy.width = area.width;
        copy.height = area.height;
        const context = copy.getContext('2d', { willReadFrequently: true });
        context.drawImage(image, -area.left, -area.top);
        const pixels = context.getImageData(0, 0, area.width, area.height).data;
        const colours = new Set(palette.map((hex) => parseInt(hex.slice(1), 16)));
        let count = 0;
        for (let at = 0; at < pixels.length; at += 4) {
          if (!colours.has((pixels[at] << 16) | (pixels[at + 1] << 8) | pixels[at + 2])) ++count;
        }
        return count;
      }, shot, {
        left: Math.round(box.left * ratio) + picture.left, top: Math.round(box.top * ratio) + picture.top,
        width: picture.width, height: picture.height,
      }, PALETTE);
      assert.equal(blended, 0, 'device pixels of blended colours on the screen');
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
  const [left, top, width, height] = canvas.dataset.picture.split(' ').map(Number);
  return { width: copy.width, height: copy.height, picture: { left, top, width, height }, pixels: btoa(binary) };
}

test('in a window narrower than the PC\'s screen no pixel of a glyph or a frame is lost', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  const { screen, pixels: picture } = await disk.snapshot();
  await disk.page.setViewport({ width: 600, height: 400, deviceScaleFactor: 1 });
  await laidOutFor(disk.page, 600, 400, 1);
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
      const dx = raw.picture.left + Math.floor(((x + 0.5) * raw.picture.width) / CANVAS_WIDTH);
      const dy = raw.picture.top + Math.floor(((y + 0.5) * raw.picture.height) / CANVAS_HEIGHT);
      if (rgbAt(device, raw.width, dx, dy) === background) lost.push(`(${x}, ${y}) in cell (${column}, ${row})`);
    }
  }
  assert.deepEqual(lost.slice(0, 10), [], `${lost.length} PC pixels lost`);
  disk.assertNoErrors();
});
