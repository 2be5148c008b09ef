// The colour setup of a first visit, the settings the browser keeps for the
// page over a reload and a new start, and a settings file made by hand.
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { test } from 'node:test';

import { newProfileDirectory } from './support/browser.mjs';
import {
  DiskPage,
  firstPageShown,
  menuShown,
  restartWithSettingsFile,
  setupQuestionShown,
} from './support/diskPage.mjs';
import { COLOUR } from './support/screenReader.mjs';
import { startStaticServer } from './support/staticServer.mjs';

const { black, blue, white, yellow } = COLOUR;

test('a first visit runs the colour setup; n brings the main menu', async (t) => {
  const disk = await DiskPage.open(t);
  const setup = await disk.waitForScreen(setupQuestionShown, 'the colour setup');
  assert.equal(setup.cell(25, 7).foreground, white);
  assert.equal(setup.cell(25, 7).background, black);
  assert.ok(setup.showsAt(24, 12, 'We need to decide on how you '));
  assert.equal(menuShown(setup), false);
  await disk.press('n');
  await disk.waitForMenu();
  disk.assertNoErrors();
});

async function assertVantoInYellowOnBlue(disk) {
  const afterStart = await disk.waitForScreen((s) => menuShown(s) || setupQuestionShown(s), 'the menu or the setup');
  assert.equal(setupQuestionShown(afterStart), false, 'no setup: the settings were kept');
  await disk.press('4');
  const page = await disk.waitForScreen((s) => firstPageShown(s, 'V A N T O'), 'Vanto');
  assert.equal(page.cell(31, 24).foreground, yellow);
  assert.equal(page.cell(31, 24).background, blue);
  assert.equal(page.cell(40, 12).background, blue);
}

test('colours chosen in the setup are kept over a reload and a new start of the browser', async (t) => {
  const profileDirectory = newProfileDirectory();
  t.after(() => rmSync(profileDirectory, { recursive: true, force: true }));
  const server = await startStaticServer();
  t.after(() => server.close());
  const disk = await DiskPage.open(t, { server, profileDirectory });
  await disk.waitForScreen(setupQuestionShown, 'the colour setup');
  await disk.press('y');
  const explanation = await disk.waitForScreen((s) => s.showsAt(21, 20, 'Have a great time.'), 'the explanation screen');
  assert.equal(explanation.cell(21, 20).foreground, white);
  assert.equal(explanation.cell(21, 20).background, black);

  for (let i = 0; i < 15; ++i) await disk.press('F1');  // print colour 15 round to 14, yellow
  await disk.press('F2');                               // background 0 to 1, blue
  await disk.waitForScreen((s) => {
    const cell = s.cell(21, 20);
    return s.showsAt(21, 20, 'Have a great time.') && cell.foreground === yellow && cell.background === blue;
  }, 'yellow on blue');
  await disk.press('Enter');
  await disk.waitForMenu();

  await disk.reload();
  await assertVantoInYellowOnBlue(disk);
  disk.assertNoErrors();
  await disk.browser.close();

  const restarted = await DiskPage.open(t, { server, profileDirectory });
  await assertVantoInYellowOnBlue(restarted);
  restarted.assertNoErrors();
});

test('print colour 30 on background 9 shows yellow on blue, blinking', async (t) => {
  const disk = await DiskPage.openAtMenu(t);
  await restartWithSettingsFile(disk, 'Y\r\n9\r\n30\r\n');
  await disk.press('4');

  // A blinking cell shows its glyph half of the time: sample both halves.
  const shown = await disk.waitForScreen((s) => s.showsAt(31, 24, 'F1 - HELP'), 'the hint in its visible half');
  assert.equal(shown.cell(31, 24).foreground, yellow, 'print colour 30 shows as 14');
  assert.equal(shown.cell(31, 24).background, blue, 'background 9 shows as 1');
  const hidden = await disk.waitForScreen(
    (s) => s.cell(31, 24).code === 32 && s.cell(32, 24).code === 32 && s.cell(40, 12).background === blue,
    'the hint in its hidden half',
  );
  assert.equal(hidden.cell(31, 24).background, blue);
  assert.equal(hidden.contains('V A N T O'), false, 'the whole page blinks with it');
  disk.assertNoErrors();
});
