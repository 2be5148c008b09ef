// The page for a screen reader: no serious or critical axe-core finding,
// one heading naming the disk, and a polite announcement of each new
// window or page, not of every cursor move.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';

import { DiskPage, firstPageShown, highlightedEntry, setupQuestionShown } from './support/diskPage.mjs';

const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

async function seriousFindings(disk) {
  await disk.page.evaluate(AXE_SOURCE);
  const violations = await disk.page.evaluate(async () => (await window.axe.run(document)).violations
    .map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')) })));
  return violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
}

const PLACES = [
  { name: 'the setup on a desktop', open: (t) => DiskPage.open(t), reach: (disk) => disk.waitForScreen(setupQuestionShown, 'the setup') },
  { name: 'the menu on a desktop', open: (t) => DiskPage.openAtMenu(t), reach: async () => {} },
  {
    name: 'a page on a phone, with its touch keys',
    open: (t) => DiskPage.open(t, {
      beforeNavigation: (page) => page.setViewport({ width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true }),
    }),
    reach: async (disk) => {
      await disk.waitForScreen(setupQuestionShown, 'the setup');
      await disk.press('n');
      await disk.waitForMenu();
      await disk.page.touchscreen.tap(180, 100);
      await disk.page.waitForSelector('#touch-keys', { visible: true, timeout: 5000 });
      await disk.page.tap('#touch-keys button[data-key="1"]');
      await disk.waitForScreen((s) => firstPageShown(s, 'A L D O R I A'), 'Aldoria');
    },
  },
];

for (const place of PLACES) {
  test(`axe-core finds nothing serious on ${place.name}`, async (t) => {
    const disk = await place.open(t);
    await place.reach(disk);
    assert.deepEqual(await seriousFindings(disk), []);
    disk.assertNoErrors();
  });
}

test('one heading names the disk', async (t) => {
  const disk = await DiskPage.open(t);
  const headings = await disk.page.$$eval('h1, h2, h3, h4, h5, h6, [role="heading"]', (all) => all.map((h) => h.textContent));
  assert.equal(headings.length, 1);
  assert.match(headings[0], /Orvel Poetry 1980-1990/);
});

// The announcer's texts, each as it was set, from now on; it is emptied
// again soon after each, so that a reader going through the page meets the
// text once.
function watchAnnouncer() {
  window.announced = [];
  new MutationObserver(() => {
    const text = document.getElementById('announcer').textContent;
    if (text !== '') window.announced.push(text);
  }).observe(document.getElementById('announcer'), { childList: true, characterData: true, subtree: true });
}

// Waits until the page has weighed what to announce of the screen the
// program waits on, after its wait number `after`, and has taken back
// what it said; resolves to what it said since the watch began.
async function settled(disk, after = 0) {
  await disk.page.waitForFunction(
    (before) => {
      const waits = Number(document.body.dataset.programWaits);
      const announcer = document.getElementById('announcer');
      return waits > before && announcer.dataset.considered === String(waits) && announcer.textContent === '';
    },
    { timeout: 10_000 },
    after,
  );
  return disk.page.evaluate(() => window.announced);
}

const programWaits = (disk) => disk.page.evaluate(() => Number(document.body.dataset.programWaits));

test('a new window or page is announced politely once, a move of the highlight by its entry', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  assert.equal(await disk.page.$eval('#announcer', (element) => element.getAttribute('aria-live')), 'polite');
  await disk.page.evaluate(watchAnnouncer);
  await settled(disk);

  await disk.page.evaluate(() => { window.announced = []; });
  let before = await programWaits(disk);
  await disk.press('ArrowDown');
  await disk.waitForScreen((s) => highlightedEntry(s) === 2, 'entry 2');
  assert.deepEqual(await settled(disk, before), ['2. Lumeris1']);

  await disk.page.evaluate(() => { window.announced = []; });
  before = await programWaits(disk);
  await disk.press('Enter');
  await disk.waitForScreen((s) => firstPageShown(s, 'L U M E R I S'), 'Lumeris1');
  const announced = await settled(disk, before);
  assert.equal(announced.length, 1, `one announcement, not ${JSON.stringify(announced)}`);
  assert.match(announced[0], /L U M E R I S/);
  assert.doesNotMatch(announced[0], /[\u2500-\u259f]/, 'no frame characters');

  // A key that changes nothing on the screen is answered by nothing said:
  // the page weighs what to announce once the program waits again.
  await disk.page.evaluate(() => { window.announced = []; });
  before = await programWaits(disk);
  await disk.press('x');
  assert.deepEqual(await settled(disk, before), []);
  disk.assertNoErrors();
});
