// Input the page must survive: a storm of key repeats, composition, keys
// no keyboard layout names, and keys while the exit question or Ombrela is
// up. Afterwards the menu still answers a key and the page reported nothing.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { needsChromium } from './support/browser.mjs';

import {
  DiskPage,
  exitQuestionShown,
  firstPageShown,
  highlightedEntry,
  ombrelaShown,
} from './support/diskPage.mjs';

const STORM_REPEATS = 3000;

const ARROW_DOWN = { key: 'ArrowDown', code: 'ArrowDown', windowsVirtualKeyCode: 40 };

// Keys that are not keys of the PC: a browser still sends them.
const UNKNOWN_KEYS = [
  { key: 'Unidentified', code: '', windowsVirtualKeyCode: 0 },
  { key: 'Dead', code: 'BracketLeft', windowsVirtualKeyCode: 219 },
  { key: 'Process', code: 'KeyA', windowsVirtualKeyCode: 229 },
  { key: 'AudioVolumeUp', code: 'AudioVolumeUp', windowsVirtualKeyCode: 175 },
  { key: 'Meta', code: 'MetaLeft', windowsVirtualKeyCode: 91 },
  { key: '\u00e9', code: 'Digit2', windowsVirtualKeyCode: 50 },
];

async function assertMenuAnswers(disk) {
  await disk.waitForScreen((s) => highlightedEntry(s) !== null, 'the main menu');
  await disk.press('2');
  await disk.waitForScreen((s) => firstPageShown(s, 'L U M E R I S'), 'Lumeris1 after the menu answered');
  await disk.press('Escape');
  await disk.waitForMenu();
}

test('a storm of key repeats leaves the page responsive', needsChromium, async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  const session = await disk.cdp();
  const sent = [];
  for (let i = 0; i < STORM_REPEATS; ++i) {
    sent.push(session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', autoRepeat: i > 0, ...ARROW_DOWN }));
  }
  sent.push(session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...ARROW_DOWN }));
  await Promise.all(sent);
  await assertMenuAnswers(disk);
  disk.assertNoErrors();
});

test('composition and unknown keys change nothing and break nothing', needsChromium, async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  const session = await disk.cdp();
  for (const event of UNKNOWN_KEYS) await disk.dispatchRawKey(event);
  await session.send('Input.imeSetComposition', { text: '\u00fc', selectionStart: 1, selectionEnd: 1 });
  await session.send('Input.insertText', { text: '\u00fc' });
  await disk.page.evaluate(() => {
    const target = document.activeElement ?? document.body;
    for (const type of ['compositionstart', 'compositionupdate', 'compositionend']) {
      target.dispatchEvent(new CompositionEvent(type, { data: '\u00fc', bubbles: true }));
    }
    target.dispatchEvent(new KeyboardEvent('keydown', { key: 'Process', keyCode: 229, isComposing: true, bubbles: true }));
    target.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true }));
  });
  await disk.press('ArrowDown');
  const screen = await disk.waitForScreen((s) => highlightedEntry(s) === 2, 'entry 2 after one Down');
  assert.equal(highlightedEntry(screen), 2, 'none of those keys moved the highlight or chose an entry');
  await assertMenuAnswers(disk);
  disk.assertNoErrors();
});

test('keys while the exit question and Ombrela are up', needsChromium, async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  await disk.press('Escape');
  await disk.waitForScreen(exitQuestionShown, 'the exit question');
  for (const key of ['Y', 'n', 'N', 'Escape', 'F1', 'ArrowDown', 'Tab', 'Backspace', 'x']) await disk.press(key);
  for (const event of UNKNOWN_KEYS) await disk.dispatchRawKey(event);
  const question = await disk.screen();
  assert.ok(exitQuestionShown(question), 'the question stays up with its N');
  await disk.press('Enter');
  await disk.waitForMenu();

  await disk.press('7');
  await disk.waitForScreen(ombrelaShown, 'Ombrela');
  for (let i = 0; i < 20; ++i) await disk.press('x');
  await disk.waitForMenu();
  assert.equal(await disk.state(), 'running');
  await assertMenuAnswers(disk);
  disk.assertNoErrors();
});
