// The screens that the scenario and end-to-end tests pin as picture files,
// shown by the web edition on its canvas: every cell's character, text
// colour and background the same as in the file.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { DiskPage, menuShown, setupQuestionShown } from './support/diskPage.mjs';
import { loadPicture, pictureDifferences, withThePicturesDate } from './support/pictureFile.mjs';
import { codeOfText } from './support/screenReader.mjs';

// How the canvas differs from the picture, today's date aside: empty when
// they agree, else the first differing cells.
const differences = (screen, picture) => pictureDifferences(withThePicturesDate(screen), picture);

// Brings up each screen and waits for its whole picture, so no earlier
// screen can pass for it; on a timeout the report names the cells that
// still differ. The cursor, blinking, is drawn in or left out by the
// moment of the snapshot: a blank compares by its background only, and a
// glyph under the cursor still reads as itself.
const CASES = [
  { picture: 'setup-question', reach: async () => {} },
  { picture: 'colour-explanation', reach: async (disk) => disk.press('y') },
  { picture: 'main-menu', reach: answerNo },
  { picture: 'help-screen', reach: async (disk) => { await answerNo(disk); await disk.press('F1'); } },
  { picture: 'notice-window', reach: async (disk) => { await answerNo(disk); await disk.press('F3'); } },
  { picture: 'exit-question', reach: async (disk) => { await answerNo(disk); await disk.press('Escape'); } },
];

// The first visit's setup answered with n: the main menu in white on black.
async function answerNo(disk) {
  await disk.waitForScreen(setupQuestionShown, 'the colour setup');
  await disk.press('n');
  await disk.waitForMenu();
}

for (const { picture: name, reach } of CASES) {
  test(`the canvas shows the picture ${name} cell for cell`, async (t) => {
    const picture = loadPicture(name);
    const disk = await DiskPage.open(t);
    await disk.waitForScreen(setupQuestionShown, 'the colour setup');
    await reach(disk);
    let last = [];
    try {
      await disk.waitForScreen((screen) => (last = differences(screen, picture)).length === 0, `the picture ${name}`);
    } catch (error) {
      assert.fail(`${name}: the canvas differs from the picture at\n${last.join('\n')}\n${error.message}`);
    }
    disk.assertNoErrors();
  });
}

test('a canvas that differs from a picture is reported by its first differing cells', async (t) => {
  const picture = loadPicture('main-menu');
  const disk = await DiskPage.openAtMenu(t);
  const screen = await disk.waitForScreen((s) => differences(s, picture).length === 0, 'the main menu');
  assert.ok(menuShown(screen));
  // The M of "MAIN MENU" in another colour, and the 1 of the first entry's label as a 2.
  const altered = {
    ...picture,
    codes: picture.codes.map((row) => [...row]),
    attributes: picture.attributes.map((row) => [...row]),
  };
  altered.attributes[1][4] = 0x74;
  altered.codes[5][26] = codeOfText('2');
  assert.deepEqual(differences(screen, altered), [
    '(5, 2): the picture has code 77 in 4 on 7, the canvas code 77 in 11 on 7',
    '(27, 6): the picture has code 50 in 15 on 4, the canvas code 49 in 15 on 4',
  ]);
});
