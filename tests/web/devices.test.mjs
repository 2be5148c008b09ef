// The page on the devices readers open it on: the whole screen and every
// touch key inside the visible viewport, keys big enough for a finger, and
// a document read past its first page, Sela left and the disk ended and
// started again by touch alone.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  DiskPage,
  entryRow,
  exitQuestionShown,
  helpShown,
  menuShown,
  noticeShown,
  setupQuestionShown,
  viewerTitleShown,
} from './support/diskPage.mjs';
import { COLOUR } from './support/screenReader.mjs';

// Every device is touched: a desktop row is a laptop with a touch screen.
const DEVICES = [
  { name: 'phone upright', width: 360, height: 640, ratio: 3, mobile: true },
  { name: 'phone sideways', width: 640, height: 360, ratio: 3, mobile: true },
  { name: 'tablet upright', width: 768, height: 1024, ratio: 2, mobile: true },
  { name: 'tablet sideways', width: 1024, height: 768, ratio: 2, mobile: true },
  { name: 'desktop at 1', width: 1280, height: 800, ratio: 1, mobile: false },
  { name: 'desktop at 1.25', width: 1280, height: 800, ratio: 1.25, mobile: false },
  { name: 'desktop at 2', width: 1280, height: 800, ratio: 2, mobile: false },
];
const SMALLEST_TARGET_PX = 44;

const touchKey = (key) => `#touch-keys button[data-key="${key}"]`;

// The boxes of the screen and of each shown touch key, and the visible area.
function boxesInPage() {
  const view = window.visualViewport;
  const area = view
    ? { left: view.offsetLeft, top: view.offsetTop, right: view.offsetLeft + view.width, bottom: view.offsetTop + view.height }
    : { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
  const boxOf = (element) => {
    const box = element.getBoundingClientRect();
    return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height };
  };
  const keys = document.getElementById('touch-keys');
  return {
    area,
    screen: boxOf(document.getElementById('screen')),
    keysShown: !keys.hidden,
    keys: [...keys.querySelectorAll('button[data-key]')].map((button) => ({ key: button.dataset.key, ...boxOf(button) })),
    scrollable: document.scrollingElement.scrollHeight > innerHeight + 1 || document.scrollingElement.scrollWidth > innerWidth + 1,
  };
}

const inside = (box, area) =>
  box.left >= area.left - 0.5 && box.top >= area.top - 0.5 && box.right <= area.right + 0.5 && box.bottom <= area.bottom + 0.5;

async function assertEverythingInside(disk, description) {
  const boxes = await disk.page.evaluate(boxesInPage);
  assert.ok(inside(boxes.screen, boxes.area), `${description}: the screen ${JSON.stringify(boxes.screen)} lies inside ${JSON.stringify(boxes.area)}`);
  assert.ok(boxes.keysShown, `${description}: the touch keys show`);
  for (const key of boxes.keys) {
    assert.ok(inside(key, boxes.area), `${description}: the key ${key.key} ${JSON.stringify(key)} lies inside the viewport`);
    assert.ok(key.width >= SMALLEST_TARGET_PX - 0.01 && key.height >= SMALLEST_TARGET_PX - 0.01,
      `${description}: the key ${key.key} is ${key.width} x ${key.height}, at least ${SMALLEST_TARGET_PX} x ${SMALLEST_TARGET_PX}`);
  }
  assert.equal(boxes.scrollable, false, `${description}: nothing needs a scroll`);
  return boxes;
}

// Taps the middle of cell (x, y) of the screen.
async function tapCell(disk, x, y) {
  const box = await disk.page.$eval('#screen', (canvas) => {
    const rect = canvas.getBoundingClientRect();
    return { left: rect.left, top: rect.top, width: rect.width, height: rect.height };
  });
  await disk.page.touchscreen.tap(box.left + ((x - 0.5) * box.width) / 80, box.top + ((y - 0.5) * box.height) / 25);
}

// Holds a finger on a touch key until `done()` resolves, then lifts it.
async function holdTouchKey(disk, key, done) {
  const box = await disk.page.$eval(touchKey(key), (button) => {
    const rect = button.getBoundingClientRect();
    return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
  });
  await disk.page.touchscreen.touchStart(box.x, box.y);
  await done();
  await disk.page.touchscreen.touchEnd();
}

const PHONE = { width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// The disk opened in `viewport`, at the colour setup with its touch keys
// showing: the first touch shows them where the browser did not say at once
// that the pointer is a finger.
async function openWithTouchKeys(t, viewport) {
  const disk = await DiskPage.open(t, { beforeNavigation: (page) => page.setViewport(viewport) });
  await disk.waitForScreen(setupQuestionShown, 'the colour setup');
  if (await disk.page.$eval('#touch-keys', (keys) => keys.hidden)) await tapCell(disk, 40, 2);
  await disk.page.waitForSelector('#touch-keys', { visible: true, timeout: 5000 });
  return disk;
}

const secondPageOfAldoria = (s) => s.showsAt(8, 2, 'ALDORIA') && !s.showsAt(31, 24, 'F1 - HELP');

for (const device of DEVICES) {
  test(`${device.name} (${device.width} x ${device.height} at ${device.ratio}): everything inside, every function by touch`, async (t) => {
    const disk = await openWithTouchKeys(t, {
      width: device.width, height: device.height, deviceScaleFactor: device.ratio, isMobile: device.mobile, hasTouch: true,
    });
    await assertEverythingInside(disk, 'the setup');
    const setupKeys = await disk.page.$$eval('#touch-keys button[data-key]', (buttons) => buttons.slice(0, 2).map((b) => b.dataset.key));
    assert.deepEqual(setupKeys, ['y', 'N'], 'the setup\'s own keys come first');

    await disk.page.tap(touchKey('N'));
    await disk.waitForMenu();
    await assertEverythingInside(disk, 'the menu');

    // A tap on a menu line chooses it as its number does; Space turns the page.
    await tapCell(disk, 30, entryRow(1));
    await disk.waitForScreen((s) => s.showsAt(31, 24, 'F1 - HELP') && s.contains('A L D O R I A'), 'the first page of Aldoria');
    await assertEverythingInside(disk, 'a page');
    const pagerMeaning = await disk.page.$eval(touchKey('Space'), (button) => button.textContent);
    assert.match(pagerMeaning, /Next page/);
    await disk.page.tap(touchKey('Space'));
    await disk.waitForScreen(secondPageOfAldoria, 'the second page of Aldoria');
    await disk.page.tap(touchKey('Escape'));
    await disk.waitForMenu();

    // Sela by touch: a page, then the break key leaves it.
    await disk.page.tap(touchKey('6'));
    await disk.waitForScreen(viewerTitleShown, 'the Selantara title');
    await disk.page.tap(touchKey('Space'));
    await disk.waitForScreen((s) => s.showsAt(22, 3, 'ONE'), 'Sela\'s first page');
    await holdTouchKey(disk, 'Break', () => disk.waitForMenu());

    // The exit question, and a new start from the end screen.
    await disk.page.tap(touchKey('Escape'));
    await disk.waitForScreen(exitQuestionShown, 'the exit question');
    await disk.page.tap(touchKey('y'));
    await disk.waitForState('ended');
    await disk.page.tap(touchKey('Enter'));
    await disk.waitForMenu();
    assert.ok(menuShown(await disk.screen()));
    disk.assertNoErrors();
  });
}

test('a swipe to the left turns the page as Space does', async (t) => {
  const disk = await DiskPage.open(t, { beforeNavigation: (page) => page.setViewport(PHONE) });
  await disk.waitForScreen(setupQuestionShown, 'the colour setup');
  await disk.press('n');
  await disk.waitForMenu();
  await disk.press('1');
  await disk.waitForScreen((s) => s.showsAt(31, 24, 'F1 - HELP'), 'the first page of Aldoria');
  const box = await disk.page.$eval('#screen', (canvas) => {
    const rect = canvas.getBoundingClientRect();
    return { x: rect.left + rect.width * 0.8, y: rect.top + rect.height / 2, width: rect.width };
  });
  const touch = disk.page.touchscreen;
  await touch.touchStart(box.x, box.y);
  for (let step = 1; step <= 5; ++step) await touch.touchMove(box.x - (step * box.width * 0.5) / 5, box.y);
  await touch.touchEnd();
  await disk.waitForScreen(secondPageOfAldoria, 'the second page after a swipe');
  disk.assertNoErrors();
});

test('help, the notice, the pager key bar and the colour setup by touch alone', async (t) => {
  const disk = await openWithTouchKeys(t, PHONE);
  await disk.page.tap(touchKey('N'));
  await disk.waitForMenu();

  await disk.page.tap(touchKey('F1'));
  await disk.waitForScreen(helpShown, 'the help screen');
  await disk.page.tap(touchKey('Space'));
  await disk.waitForMenu();
  await disk.page.tap(touchKey('F3'));
  await disk.waitForScreen(noticeShown, 'the notice');
  await disk.page.tap(touchKey('Space'));
  await disk.waitForMenu();

  await disk.page.tap(touchKey('3'));
  await disk.waitForScreen((s) => s.showsAt(31, 24, 'F1 - HELP'), 'the first page of Lumeris2');
  await disk.page.tap(touchKey('F1'));
  await disk.waitForScreen((s) => s.contains('SPACEBAR - Next Page'), 'the pager key bar');
  await disk.page.tap(touchKey('Space'));
  await disk.waitForScreen((s) => !s.contains('SPACEBAR - Next Page') && !s.showsAt(31, 24, 'F1 - HELP'), 'the second page');
  await disk.page.tap(touchKey('Escape'));
  await disk.waitForMenu();

  await disk.page.tap(touchKey('F2'));
  await disk.waitForScreen(setupQuestionShown, 'the colour setup again');
  await disk.page.tap(touchKey('y'));
  await disk.waitForScreen((s) => s.showsAt(21, 20, 'Have a great time.'), 'the explanation screen');
  await disk.page.tap(touchKey('F2'));
  await disk.waitForScreen((s) => s.cell(21, 20).background === COLOUR.blue, 'a blue background');
  await disk.page.tap(touchKey('Enter'));
  await disk.waitForMenu();
  await disk.page.tap(touchKey('4'));
  const page = await disk.waitForScreen((s) => s.showsAt(31, 24, 'F1 - HELP'), 'Vanto');
  assert.equal(page.cell(40, 12).background, COLOUR.blue);
  disk.assertNoErrors();
});

// Every touch key's cap on one line and its meaning in whole words on at
// most two, inside the key.
function captionsInPage() {
  const problems = [];
  for (const button of document.querySelectorAll('#touch-keys button[data-key]')) {
    const inside = button.clientWidth - parseFloat(getComputedStyle(button).paddingLeft) * 2 + 0.5;
    for (const part of button.querySelectorAll('.cap, .meaning')) {
      if (!part.textContent) continue;
      const lineHeight = parseFloat(getComputedStyle(part).lineHeight) || parseFloat(getComputedStyle(part).fontSize) * 1.2;
      const lines = Math.round(part.getBoundingClientRect().height / lineHeight);
      const most = part.classList.contains('cap') ? 1 : 2;
      if (part.scrollWidth > inside || part.getBoundingClientRect().width > inside) {
        problems.push(`"${part.textContent}" is wider than its key ${button.dataset.key}`);
      }
      if (lines > most) problems.push(`"${part.textContent}" takes ${lines} lines on its key ${button.dataset.key}`);
    }
    if (button.scrollHeight > button.clientHeight + 1) problems.push(`the key ${button.dataset.key} overflows`);
  }
  return problems;
}

for (const width of [320, 360, 412, 768]) {
  test(`at ${width} px wide the touch keys' captions fit whole words on at most two lines`, async (t) => {
    const height = Math.round(width * 16 / 9);
    const disk = await openWithTouchKeys(t, { ...PHONE, width, height });
    const screens = [
      ['the setup', async () => {}],
      ['the colour choice', async () => {
        await disk.page.tap(touchKey('y'));
        await disk.waitForScreen((s) => s.showsAt(21, 20, 'Have a great time.'), 'the explanation screen');
      }],
      ['the menu', async () => {
        await disk.page.tap(touchKey('Enter'));
        await disk.waitForMenu();
      }],
      ['a page', async () => {
        await disk.page.tap(touchKey('1'));
        await disk.waitForScreen((s) => s.showsAt(31, 24, 'F1 - HELP'), 'Aldoria');
      }],
    ];
    for (const [name, reach] of screens) {
      await reach();
      await disk.page.waitForFunction(() => document.getElementById('touch-keys').dataset.screen !== undefined);
      assert.deepEqual(await disk.page.evaluate(captionsInPage), [], `${name}: every caption fits`);
    }
    await assertEverythingInside(disk, `${width} px`);
    disk.assertNoErrors();
  });
}

test('a keyboard on a tablet hides the touch keys without making the screen smaller', async (t) => {
  const disk = await openWithTouchKeys(t, { width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const withKeys = await disk.page.$eval('#screen', (canvas) => canvas.getBoundingClientRect().width);
  await disk.press('n');
  await disk.waitForMenu();
  await disk.page.waitForSelector('#touch-keys', { hidden: true, timeout: 5000 });
  const withoutKeys = await disk.page.$eval('#screen', (canvas) => canvas.getBoundingClientRect().width);
  assert.ok(withoutKeys >= withKeys, `the screen ${withoutKeys} px wide with the keyboard, ${withKeys} px with the touch keys`);
  disk.assertNoErrors();
});

test('the break key asks for a long press, and after the end a touch anywhere starts the disk again', async (t) => {
  const disk = await openWithTouchKeys(t, PHONE);
  await disk.page.tap(touchKey('N'));
  await disk.waitForMenu();
  // A tap says to hold the key, and the menu stays.
  await disk.page.tap(touchKey('Break'));
  await disk.page.waitForFunction(
    (selector) => document.querySelector(selector).textContent.includes('Hold to break'),
    { timeout: 10_000 },
    touchKey('Break'),
  );
  assert.equal(await disk.state(), 'running');
  assert.ok(menuShown(await disk.screen()), 'the menu is still up');
  // Held, it ends the menu program, and the end notice shows.
  await holdTouchKey(disk, 'Break', () => disk.waitForState('ended'));
  // A touch on the black beside the notice starts the disk again.
  await disk.page.touchscreen.tap(4, 4);
  await disk.waitForMenu();
  disk.assertNoErrors();
});
