// The touch keys: shown on a touch screen, where they are the keyboard, and
// hidden on a desktop.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { needsChromium } from './support/browser.mjs';

import { DiskPage, exitQuestionShown, firstPageShown, setupQuestionShown } from './support/diskPage.mjs';

// A phone-sized touch screen with a coarse pointer and no hover.
async function emulateTouchScreen(page) {
  await page.setViewport({ width: 412, height: 915, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const session = await page.createCDPSession();
  await session.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await session.send('Emulation.setEmitTouchEventsForMouse', { enabled: true, configuration: 'mobile' });
  await session.send('Emulation.setEmulatedMedia', {
    features: [
      { name: 'pointer', value: 'coarse' },
      { name: 'any-pointer', value: 'coarse' },
      { name: 'hover', value: 'none' },
      { name: 'any-hover', value: 'none' },
    ],
  });
}

const touchKey = (key) => `#touch-keys button[data-key="${key}"]`;

test('on a touch screen the touch keys show and tapping them works the disk', needsChromium, async (t) => {
  const disk = await DiskPage.open(t, { beforeNavigation: emulateTouchScreen });
  assert.equal(await disk.page.evaluate(() => matchMedia('(pointer: coarse)').matches), true);
  await disk.page.waitForSelector('#touch-keys', { visible: true, timeout: 5000 });
  const keys = await disk.page.$$eval('#touch-keys button[data-key]', (buttons) => buttons.map((b) => b.dataset.key));
  for (const key of ['Escape', 'Enter', 'F1', 'F2', 'F3', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
    '1', '2', '3', '4', '5', '6', '7', 'y', 'N']) {
    assert.ok(keys.includes(key), `a touch key for ${key}`);
  }

  await disk.waitForScreen(setupQuestionShown, 'the colour setup');
  await disk.page.tap(touchKey('N'));
  await disk.waitForMenu();
  await disk.page.tap(touchKey('2'));
  await disk.waitForScreen((s) => firstPageShown(s, 'L U M E R I S'), 'Lumeris1');
  await disk.page.tap(touchKey('Escape'));
  await disk.waitForMenu();

  await disk.page.tap(touchKey('Escape'));
  await disk.waitForScreen(exitQuestionShown, 'the exit question');
  await disk.page.tap(touchKey('y'));
  await disk.waitForState('ended');
  await disk.page.tap('#screen');  // a touch on the end notice starts the disk again
  await disk.waitForMenu();
  disk.assertNoErrors();
});

test('on a desktop the touch keys stay hidden', async (t) => {
  const disk = await DiskPage.open(t);
  assert.equal(await disk.page.evaluate(() => matchMedia('(pointer: coarse)').matches), false);
  const visible = await disk.page.$eval('#touch-keys', (element) => {
    const box = element.getBoundingClientRect();
    const style = getComputedStyle(element);
    return style.display !== 'none' && style.visibility !== 'hidden' && box.width > 0 && box.height > 0;
  });
  assert.equal(visible, false);
  disk.assertNoErrors();
});
