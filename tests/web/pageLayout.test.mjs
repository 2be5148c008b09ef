// The page around the screen: the canvas scaled to the window by whole
// pixels, its own buffer always 80 x 25 cells, the keys reaching the disk
// whatever the reader clicked or selected, and the text copy for screen
// readers.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { DiskPage, highlightedEntry, menuShown } from './support/diskPage.mjs';
import { CANVAS_HEIGHT, CANVAS_WIDTH } from './support/screenReader.mjs';

// Window sizes and the whole number the screen is scaled by in each.
const WINDOWS = [
  { width: 800, height: 450, scale: 1 },
  { width: 1280, height: 800, scale: 1 },
  { width: 1600, height: 900, scale: 2 },
  { width: 1500, height: 1200, scale: 2 },
  { width: 2200, height: 1300, scale: 3 },
];

function canvasLayout(page) {
  return page.$eval('#screen', (canvas) => {
    const box = canvas.getBoundingClientRect();
    return {
      bufferWidth: canvas.width,
      bufferHeight: canvas.height,
      width: box.width,
      height: box.height,
      right: box.right,
      bottom: box.bottom,
      rendering: getComputedStyle(canvas).imageRendering,
    };
  });
}

test('the canvas is scaled to the window by a whole number, its buffer stays 720 x 400', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  for (const { width, height, scale } of WINDOWS) {
    await t.test(`${width} x ${height}`, async () => {
      await disk.page.setViewport({ width, height });
      await disk.page.waitForFunction(
        (expected) => document.getElementById('screen').getBoundingClientRect().width === expected,
        { timeout: 5000 },
        CANVAS_WIDTH * scale,
      );
      const layout = await canvasLayout(disk.page);
      assert.deepEqual(
        { bufferWidth: layout.bufferWidth, bufferHeight: layout.bufferHeight, width: layout.width, height: layout.height },
        { bufferWidth: CANVAS_WIDTH, bufferHeight: CANVAS_HEIGHT, width: CANVAS_WIDTH * scale, height: CANVAS_HEIGHT * scale },
      );
      assert.equal(layout.rendering, 'pixelated');
      assert.ok(layout.right <= width && layout.bottom <= height, 'the screen fits the window');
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

test('the text copy is there for screen readers and takes no room on the page', async (t) => {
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
