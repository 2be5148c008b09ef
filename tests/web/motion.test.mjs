// Blinking at the PC's rates, and none under prefers-reduced-motion:
// blinking text then shows steadily and the cursor does not blink.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { DiskPage, restartWithSettingsFile } from './support/diskPage.mjs';

const SAMPLES = 12;
const SAMPLE_EVERY_MS = 110;  // a twelfth sample falls more than a blink period on

// Opens Vanto in blinking yellow print (print colour 30) and samples the
// hint's cell and the cursor.
async function sampleBlinkingPage(t, reducedMotion) {
  const disk = await DiskPage.openAtMenu(t, { reducedMotion });
  assert.equal(await disk.page.evaluate(() => matchMedia('(prefers-reduced-motion: reduce)').matches), reducedMotion);
  await restartWithSettingsFile(disk, 'Y\r\n1\r\n30\r\n');
  await disk.press('4');
  await disk.waitForScreen((s) => s.contains('V A N T O') || s.cell(40, 12).background === 1, 'Vanto');
  const hint = new Set();
  const cursor = new Set();
  for (let i = 0; i < SAMPLES; ++i) {
    const screen = await disk.screen();
    hint.add(screen.showsAt(31, 24, 'F1 - HELP'));
    cursor.add(screen.cursor !== null);
    await new Promise((resolve) => setTimeout(resolve, SAMPLE_EVERY_MS));
  }
  disk.assertNoErrors();
  return { hint, cursor };
}

test('blinking text and the cursor blink at the PC\'s rates', async (t) => {
  const { hint, cursor } = await sampleBlinkingPage(t, false);
  assert.deepEqual([...hint].sort(), [false, true], 'the blinking hint shows and hides');
  assert.deepEqual([...cursor].sort(), [false, true], 'the cursor shows and hides');
});

test('under reduced motion blinking text shows steadily and the cursor does not blink', async (t) => {
  const { hint, cursor } = await sampleBlinkingPage(t, true);
  assert.deepEqual([...hint], [true], 'the blinking hint always shows');
  assert.deepEqual([...cursor], [true], 'the cursor always shows');
});
