// The keys of the main menu's key loop as a browser sends them, each case
// observed in what the page then shows.
import { test } from 'node:test';

import {
  DiskPage,
  exitQuestionShown,
  firstPageShown,
  helpShown,
  highlightedEntry,
  menuShown,
  noticeShown,
  setupQuestionShown,
} from './support/diskPage.mjs';

// Each case starts on a freshly loaded menu, entry 1 highlighted. A step is
// a key, with its modifiers, and what to wait for before the next step; a
// key that must change nothing is followed by one whose effect shows that
// the menu was left as it was.
const key = (name, modifiers = [], then = null) => ({ name, modifiers, then });
const DOWN_FROM_ONE = (s) => menuShown(s) && highlightedEntry(s) === 2;

const KEY_CASES = [
  { name: 'ArrowDown moves down', steps: [key('ArrowDown')], shows: DOWN_FROM_ONE },
  { name: 'ArrowUp wraps to 7', steps: [key('ArrowUp')], shows: (s) => highlightedEntry(s) === 7 },
  { name: 'capital P acts as Down', steps: [key('P')], shows: DOWN_FROM_ONE },
  { name: 'capital H acts as Up', steps: [key('H')], shows: (s) => highlightedEntry(s) === 7 },
  { name: 'lower-case p changes nothing', steps: [key('p'), key('ArrowDown')], shows: DOWN_FROM_ONE },
  { name: 'lower-case h changes nothing', steps: [key('h'), key('ArrowDown')], shows: DOWN_FROM_ONE },
  { name: 'digit 0 does not quit', steps: [key('0'), key('ArrowDown')], shows: DOWN_FROM_ONE },
  { name: 'digit 8 changes nothing', steps: [key('8'), key('ArrowDown')], shows: DOWN_FROM_ONE },
  { name: 'Tab keeps the keys on the page', steps: [key('Tab'), key('Tab'), key('ArrowDown')], shows: DOWN_FROM_ONE },
  { name: '; opens the help as F1 does', steps: [key(';')], shows: helpShown },
  { name: '< runs the setup as F2 does', steps: [key('<')], shows: setupQuestionShown },
  { name: 'F2 runs the setup', steps: [key('F2')], shows: setupQuestionShown },
  { name: '= opens the notice as F3 does', steps: [key('=')], shows: noticeShown },
  { name: 'Enter chooses the highlighted entry', steps: [key('ArrowDown'), key('Enter')], shows: (s) => firstPageShown(s, 'L U M E R I S') },
  { name: 'Alt+N chooses entry 1', steps: [key('n', ['Alt'])], shows: (s) => firstPageShown(s, 'A L D O R I A') },
  { name: 'digit 5 chooses its entry at once', steps: [key('ArrowDown'), key('5')], shows: (s) => firstPageShown(s, 'N O R V A K') },
  { name: 'Down on the help closes it and moves the highlight', steps: [key('F1', [], helpShown), key('ArrowDown')], shows: DOWN_FROM_ONE },
  {
    name: 'capital Y, n and Esc leave the exit question up; Enter answers no',
    steps: [key('Escape', [], exitQuestionShown), key('Y'), key('n'), key('Escape'), key('Enter'), key('ArrowDown')],
    shows: DOWN_FROM_ONE,
  },
  { name: 'Alt+2 at the exit question confirms', steps: [key('Escape', [], exitQuestionShown), key('2', ['Alt'])], state: 'ended' },
];

test('the key mapping, one case at a time', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  for (const { name, steps, shows, state } of KEY_CASES) {
    await t.test(name, async () => {
      // The menu's own address: a reload would return to the place a case left.
      await disk.load();
      await disk.waitForMenu();
      for (const step of steps) {
        await disk.press(step.name, step.modifiers);
        if (step.then) await disk.waitForScreen(step.then, `the effect of ${step.name}`);
      }
      if (state) await disk.waitForState(state);
      else await disk.waitForScreen(shows, name);
    });
  }
  disk.assertNoErrors();
});
