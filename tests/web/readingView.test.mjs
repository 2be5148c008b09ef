// The reading view on a phone held upright: offered at first sight, the
// screen's text in a readable font that wraps rather than scrolls
// sideways, pages turned by a swipe or a key, Ctrl+A selecting its text
// without reaching the program; the Copy action; and printing, which
// prints the text on the screen.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { inFirefox } from './support/browser.mjs';
import { DiskPage, setupQuestionShown } from './support/diskPage.mjs';

const PHONE = { width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const SMALLEST_FONT_PX = 16;

async function openOnPhone(t, address = '') {
  const disk = await DiskPage.open(t, { beforeNavigation: (page) => page.setViewport(PHONE), address });
  await disk.waitForScreen(setupQuestionShown, 'the colour setup');
  return disk;
}

// What the reading view shows and how.
function readingViewInPage() {
  const view = document.getElementById('reading');
  const lines = [...view.querySelectorAll('.line')];
  const box = view.getBoundingClientRect();
  return {
    shown: !view.hidden && box.width > 0 && box.height > 0,
    text: lines.map((line) => line.textContent.trim()).filter(Boolean).join('\n'),
    fontSize: lines.length ? parseFloat(getComputedStyle(lines[0]).fontSize) : 0,
    sideways: view.scrollWidth > view.clientWidth + 1 || document.scrollingElement.scrollWidth > innerWidth + 1,
    inside: box.left >= 0 && box.right <= innerWidth + 0.5 && box.top >= 0 && box.bottom <= innerHeight + 0.5,
    screenCopy: document.getElementById('screen-text').textContent.split('\n').map((line) => line.trim()).filter(Boolean).join('\n'),
  };
}

const hashIs = (disk, hash) => disk.page.waitForFunction((wanted) => location.hash === wanted, { timeout: 10_000 }, hash);

test('on a phone held upright the reading view is offered, reads large and turns pages', async (t) => {
  const disk = await openOnPhone(t);
  assert.ok(await disk.page.$eval('#reading-toggle', (button) => button.classList.contains('offered')),
    'the reading view is offered at first sight');
  await disk.press('n');
  await disk.waitForMenu();
  await disk.press('1');
  await hashIs(disk, '#aldoria');

  await disk.page.tap('#reading-toggle');
  await disk.page.waitForFunction(() => document.body.dataset.view === 'reading', { timeout: 10_000 });
  const first = await disk.page.evaluate(readingViewInPage);
  assert.ok(first.shown && first.inside, 'the view shows inside the window');
  assert.ok(first.fontSize >= SMALLEST_FONT_PX, `the text is ${first.fontSize} px, at least ${SMALLEST_FONT_PX}`);
  assert.equal(first.sideways, false, 'nothing scrolls sideways');
  assert.equal(first.text, first.screenCopy, 'the view holds the text on the screen');

  // A swipe to the left on the view turns the page, as on the screen.
  const box = await disk.page.$eval('#reading', (view) => {
    const rect = view.getBoundingClientRect();
    return { x: rect.left + rect.width * 0.8, y: rect.top + rect.height / 2, width: rect.width };
  });
  await disk.page.touchscreen.touchStart(box.x, box.y);
  for (let step = 1; step <= 5; ++step) await disk.page.touchscreen.touchMove(box.x - (step * box.width * 0.5) / 5, box.y);
  await disk.page.touchscreen.touchEnd();
  await hashIs(disk, '#aldoria/2');
  await disk.page.waitForFunction((before) => {
    const lines = [...document.querySelectorAll('#reading .line')].map((line) => line.textContent.trim()).filter(Boolean);
    return lines.join('\n') !== before;
  }, { timeout: 10_000 }, first.text);
  const second = await disk.page.evaluate(readingViewInPage);
  assert.equal(second.text, second.screenCopy, 'the view follows the screen');
  assert.equal(second.sideways, false);

  // Space turns it too.
  await disk.press('Space');
  await hashIs(disk, '#aldoria/3');
  disk.assertNoErrors();
});

test('Ctrl+A in the reading view selects its text and does not reach the program', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  await disk.press('6');
  await hashIs(disk, '#selantara');
  await disk.press('Space');
  await hashIs(disk, '#selantara/1');
  await disk.press('F9');
  await disk.page.waitForFunction(() => document.body.dataset.view === 'reading', { timeout: 10_000 });
  await disk.press('a', ['Control']);
  const selected = await disk.page.evaluate(() => String(getSelection()).trim());
  const viewText = await disk.page.$eval('#reading-text', (element) => element.textContent.trim());
  assert.ok(selected.length > 0 && viewText.includes(selected.split('\n')[0]), 'the view\'s text is selected');
  await disk.press('c', ['Control']);
  // Any key turns Sela's page: had either reached it, the page would have turned.
  assert.equal(await disk.page.evaluate(() => location.hash), '#selantara/1');
  await disk.press('F9');
  await disk.page.waitForFunction(() => document.body.dataset.view === 'screen', { timeout: 10_000 });
  disk.assertNoErrors();
});

test('the Copy action copies the text on the screen', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  await disk.page.click('#copy-text');
  await disk.page.waitForFunction(() => /Copied|Could not copy/.test(document.getElementById('controls-note').textContent),
    { timeout: 10_000 });
  assert.match(await disk.page.$eval('#controls-note', (note) => note.textContent), /Copied/);
  disk.assertNoErrors();
});

test('printed, the page gives the text on the screen, black on white', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  await disk.press('4');
  await hashIs(disk, '#vanto');
  if (inFirefox) {
    // Firefox's driver cannot emulate print media: the style sheet's print
    // rules are applied to the page as they stand.
    await disk.page.evaluate(async () => {
      const rules = await (await fetch('page.css')).text();
      const style = document.createElement('style');
      style.textContent = rules.replace(/@media print/g, '@media all');
      document.head.append(style);
    });
  } else {
    await disk.page.emulateMediaType('print');
  }
  const printed = await disk.page.evaluate(() => {
    const view = document.getElementById('reading');
    const style = getComputedStyle(view);
    const shown = (element) => getComputedStyle(element).display !== 'none' && element.getBoundingClientRect().height > 0;
    return {
      text: [...view.querySelectorAll('.line')].map((line) => line.textContent.trim()).filter(Boolean).join(' '),
      copy: document.getElementById('screen-text').textContent.split('\n').map((line) => line.trim()).filter(Boolean).join(' '),
      shown: shown(view),
      canvas: shown(document.getElementById('screen')),
      keys: shown(document.getElementById('controls')),
      colour: style.color,
      background: style.backgroundColor,
    };
  });
  assert.ok(printed.shown, 'the text is printed');
  assert.equal(printed.text, printed.copy, 'the text on the screen');
  assert.equal(printed.canvas, false, 'not the picture of the screen');
  assert.equal(printed.keys, false, 'not the page\'s controls');
  assert.deepEqual([printed.colour, printed.background], ['rgb(0, 0, 0)', 'rgb(255, 255, 255)']);
  disk.assertNoErrors();
});
