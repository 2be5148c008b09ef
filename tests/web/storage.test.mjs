// The browser's storage behind the settings file: storage that is missing,
// refused, full or never answering leaves the disk working and the setup
// saying the colours could not be saved, within a bound; a save writes the
// settings file alone; two tabs each load what the other saved last.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { DiskPage, firstPageShown, setupQuestionShown } from './support/diskPage.mjs';
import { COLOUR } from './support/screenReader.mjs';
import { startStaticServer } from './support/staticServer.mjs';

// The page's bounds are 1 s to load and 3 s to save; a second more of slack.
const STARTS_WITHIN_MS = 1000 + 4000;
const SAVE_ENDS_WITHIN_MS = 3000 + 1000;
const NOT_SAVED = 'Your colours could not be saved in Lyrix.INI';

// Each kind of broken storage, put in place before the page's scripts run.
const BROKEN_STORAGE = [
  { name: 'missing', install: () => { Object.defineProperty(window, 'indexedDB', { value: undefined }); } },
  { name: 'refused', install: () => {
    IDBFactory.prototype.open = function () {
      const request = {};
      setTimeout(() => {
        Object.defineProperty(request, 'error', { value: new DOMException('refused', 'SecurityError') });
        request.onerror?.({ preventDefault() {} });
      });
      return request;
    };
  } },
  { name: 'never answering', install: () => { IDBFactory.prototype.open = () => ({}); } },
  { name: 'full', install: () => {
    IDBObjectStore.prototype.put = () => { throw new DOMException('the disk is full', 'QuotaExceededError'); };
  } },
];

async function chooseYellowOnBlue(disk) {
  await disk.press('y');
  await disk.waitForScreen((s) => s.showsAt(21, 20, 'Have a great time.'), 'the explanation screen');
  for (let i = 0; i < 15; ++i) await disk.press('F1');
  await disk.press('F2');
  await disk.waitForScreen((s) => s.cell(21, 20).foreground === COLOUR.yellow && s.cell(21, 20).background === COLOUR.blue,
    'yellow on blue');
  await disk.press('Enter');
}

for (const storage of BROKEN_STORAGE) {
  test(`storage ${storage.name}: the disk starts, and saving ends saying the colours could not be saved`, async (t) => {
    const disk = await DiskPage.open(t, { beforeNavigation: (page) => page.evaluateOnNewDocument(storage.install) });
    await disk.waitForScreen(setupQuestionShown, 'the colour setup', STARTS_WITHIN_MS);
    // Counted from the navigation's start, the browser's own start apart.
    const startedAfter = await disk.page.evaluate(() => performance.now());
    assert.ok(startedAfter < STARTS_WITHIN_MS, `the disk started within its bound, not after ${startedAfter} ms`);
    await chooseYellowOnBlue(disk);
    const saving = Date.now();
    await disk.waitForScreen((s) => s.contains(NOT_SAVED), 'the message that the colours were not saved', SAVE_ENDS_WITHIN_MS + 2000);
    assert.ok(Date.now() - saving < SAVE_ENDS_WITHIN_MS + 1000, 'saving ended within its bound');
    await disk.press('Enter');
    await disk.waitForMenu();
    // The colours hold for this visit even so.
    await disk.press('4');
    const page = await disk.waitForScreen((s) => firstPageShown(s, 'V A N T O'), 'Vanto');
    assert.equal(page.cell(40, 12).background, COLOUR.blue);
  });
}

// Records the bytes each put into the page's storage carries.
function countStoredBytes() {
  window.storedBytes = [];
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (value, key) {
    window.storedBytes.push({ key, bytes: value?.byteLength ?? -1 });
    return put.call(this, value, key);
  };
}

test('a save stores the settings file alone, and two tabs each load what was saved last', async (t) => {
  const server = await startStaticServer();
  t.after(() => server.close());
  const first = await DiskPage.open(t, { server, beforeNavigation: (page) => page.evaluateOnNewDocument(countStoredBytes) });
  await first.waitForScreen(setupQuestionShown, 'the colour setup');
  await chooseYellowOnBlue(first);
  await first.waitForMenu();
  const stored = await first.page.evaluate(() => window.storedBytes);
  assert.deepEqual(stored.map((put) => put.key), ['Lyrix.INI'], 'only the settings file is written');
  assert.ok(stored[0].bytes > 0 && stored[0].bytes < 64, `the settings file is a few bytes, not ${stored[0].bytes}`);

  // A second tab of the same browser loads the first one's colours.
  const second = new DiskPage(server.url, first.browser, await first.browser.newPage());
  await second.load();
  await second.waitForMenu();
  await second.press('4');
  assert.equal((await second.waitForScreen((s) => firstPageShown(s, 'V A N T O'), 'Vanto')).cell(40, 12).background, COLOUR.blue);
  await second.press('Escape');
  await second.waitForMenu();

  // The second tab saves white on green (the setup starts again from white
  // on black); the first tab loads that at its next start.
  await second.press('F2');
  await second.waitForScreen(setupQuestionShown, 'the colour setup');
  await second.press('y');
  await second.waitForScreen((s) => s.showsAt(21, 20, 'Have a great time.'), 'the explanation screen');
  await second.press('F2');
  await second.press('F2');
  await second.waitForScreen((s) => s.cell(21, 20).background === COLOUR.green, 'a green background');
  await second.press('Enter');
  await second.waitForMenu();
  await first.page.bringToFront();  // a hidden tab paints nothing
  await first.reload();
  await first.waitForMenu();
  await first.press('4');
  const page = await first.waitForScreen((s) => firstPageShown(s, 'V A N T O'), 'Vanto');
  assert.equal(page.cell(40, 12).background, COLOUR.green);
  assert.equal(page.cell(31, 24).foreground, COLOUR.white);
  first.assertNoErrors();
  second.assertNoErrors();
});
