// The place in the address: it follows the reader (a new history entry as a
// document or Sela opens, the same entry as its pages turn), each form of
// it opens its place on a new load, a reload returns to the same page, and
// Back goes from a document to the menu and from the menu off the disk.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { DiskPage, setupQuestionShown } from './support/diskPage.mjs';

// Each address, and the keys that reach its place from the menu.
const PLACES = [
  { address: '', keys: [] },
  { address: '#aldoria', keys: ['1'] },
  { address: '#lumeris1', keys: ['2'] },
  { address: '#lumeris2', keys: ['3'] },
  { address: '#vanto', keys: ['4'] },
  { address: '#norvak', keys: ['5'] },
  { address: '#aldoria/3', keys: ['1', 'Space', 'Space'] },
  { address: '#selantara', keys: ['6'] },
  { address: '#selantara/5', keys: ['6', 'Space', 'Space', 'Space', 'Space', 'Space'] },
];

// Back, as the browser's button goes (Firefox's driver waits for no
// navigation within a page); the call returns before the page may go.
const back = (disk) => disk.page.evaluate(() => { setTimeout(() => history.back()); });

const textCopy = (disk) => disk.page.$eval('#screen-text', (element) => element.textContent);

// The page shows `text` with `address` in the address bar.
async function waitForPlace(disk, address, text, description) {
  await disk.page.waitForFunction(
    (hash, wanted) => location.hash === hash && document.body.dataset.state === 'running' &&
      (wanted === null || document.getElementById('screen-text').textContent === wanted),
    { timeout: 15_000 },
    address,
    text,
  ).catch(async (error) => {
    const shown = await disk.page.evaluate(() => [location.hash, document.getElementById('screen-text').textContent]);
    throw new Error(`${description}: waited for ${address || 'no fragment'}, the page has ${shown[0] || 'none'} and shows:\n` +
      `${shown[1]}\n(${error.message})`);
  });
}

// Back to the menu the way a reader goes: Esc from a document, the break key from Sela.
async function leave(disk, place) {
  if (place.address.startsWith('#selantara')) await disk.press('c', ['Control']);
  else if (place.address) await disk.press('Escape');
}

test('the address follows the reader, and each of its forms opens its place', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  const shown = new Map();
  for (const place of PLACES) {
    for (const key of place.keys) await disk.press(key);
    await waitForPlace(disk, place.address, null, `the keys ${place.keys.join(' ')}`);
    shown.set(place.address, await textCopy(disk));
    await leave(disk, place);
    await waitForPlace(disk, '', shown.get(''), 'back at the menu');
  }
  for (const place of PLACES) {
    await t.test(place.address || 'no fragment', async () => {
      await disk.page.goto('about:blank');
      await disk.page.goto(disk.url + place.address, { waitUntil: 'load' });
      await waitForPlace(disk, place.address, shown.get(place.address), 'a link');
    });
  }
  await t.test('a reload returns to the same page', async () => {
    await disk.page.goto(disk.url + '#aldoria/3', { waitUntil: 'load' });
    await waitForPlace(disk, '#aldoria/3', shown.get('#aldoria/3'), 'the link');
    await disk.page.reload({ waitUntil: 'load' });
    await waitForPlace(disk, '#aldoria/3', shown.get('#aldoria/3'), 'the reload');
  });
  await t.test('Back from a link\'s place returns to the menu', async () => {
    await disk.page.goto('about:blank');
    await disk.page.goto(disk.url + '#vanto', { waitUntil: 'load' });
    await waitForPlace(disk, '#vanto', shown.get('#vanto'), 'the link');
    await back(disk);
    await waitForPlace(disk, '', shown.get(''), 'Back');
  });
  disk.assertNoErrors();
});

test('Back from a document returns to the menu, and Back from the menu leaves the disk', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  await disk.page.goto('about:blank');
  await disk.page.goto(disk.url, { waitUntil: 'load' });
  await waitForPlace(disk, '', null, 'the menu');
  const menu = await textCopy(disk);
  const entries = await disk.page.evaluate(() => history.length);
  await disk.press('1');
  await waitForPlace(disk, '#aldoria', null, 'Aldoria');
  await disk.press('Space');
  await waitForPlace(disk, '#aldoria/2', null, 'its second page');
  assert.equal(await disk.page.evaluate(() => history.length), entries + 1, 'one history entry for the document, its pages in it');
  await back(disk);
  await waitForPlace(disk, '', menu, 'the first Back');
  await back(disk);
  // The page is left: its address is the one before it.
  const deadline = Date.now() + 10_000;
  for (;;) {
    const at = await disk.page.evaluate(() => location.href).catch(() => 'between two pages');
    if (at === 'about:blank') break;
    assert.ok(Date.now() < deadline, `the second Back leaves the disk, the page is at ${at}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
});

test('on a first visit the colour setup comes before the place the address names', async (t) => {
  const disk = await DiskPage.open(t, { address: '#norvak' });
  await disk.waitForScreen(setupQuestionShown, 'the colour setup');
  await disk.press('n');
  await waitForPlace(disk, '#norvak', null, 'Norvak after the setup');
  await disk.press('Escape');
  await waitForPlace(disk, '', null, 'the menu');
  disk.assertNoErrors();
});
