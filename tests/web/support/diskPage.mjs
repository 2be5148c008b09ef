// One test's view of the web edition: a browser with its own profile, the
// page served from the build folder, and the screen read back from the canvas.
import assert from 'node:assert/strict';

import { launchBrowser } from './browser.mjs';
import { loadPicture, positionIn } from './pictureFile.mjs';
import { readScreen } from './screenReader.mjs';
import { startStaticServer } from './staticServer.mjs';

const DEFAULT_TIMEOUT_MS = 10_000;
const POLL_INTERVAL_MS = 25;

// Copies the canvas, the text copy and the body state in one task of the
// page, so the three belong to the same painted frame. The canvas holds the
// device pixels it covers; the copy is the PC's 720 x 400 picture, each PC
// pixel read at the centre of the device pixels that show it (exact while
// every PC pixel covers at least one device pixel).
export function snapshotInPage() {
  const WIDTH = 720;
  const HEIGHT = 400;
  const source = document.getElementById('screen');
  const whole = document.createElement('canvas');
  whole.width = source.width;
  whole.height = source.height;
  const context = whole.getContext('2d', { willReadFrequently: true });
  context.imageSmoothingEnabled = false;
  context.drawImage(source, 0, 0);
  // The cursor is a box of its own over the canvas, blinking by a style
  // animation: drawn in when it shows at this moment.
  const mark = document.getElementById('cursor');
  if (mark && !mark.hidden && mark.dataset.deviceBox && Number(getComputedStyle(mark).opacity) > 0.5) {
    const [x, y, width, height] = mark.dataset.deviceBox.split(' ').map(Number);
    context.fillStyle = getComputedStyle(mark).backgroundColor;
    context.fillRect(x, y, width, height);
  }
  const device = new Uint32Array(context.getImageData(0, 0, whole.width, whole.height).data.buffer);
  const picture = new Uint32Array(WIDTH * HEIGHT);
  // The picture may stand in the middle of a canvas a few device pixels larger.
  const [left, top, shownWidth, shownHeight] = (source.dataset.picture ?? `0 0 ${whole.width} ${whole.height}`)
    .split(' ').map(Number);
  const columnOf = (x) => left + Math.min(shownWidth - 1, Math.floor(((x + 0.5) * shownWidth) / WIDTH));
  const rowOf = (y) => top + Math.min(shownHeight - 1, Math.floor(((y + 0.5) * shownHeight) / HEIGHT));
  for (let y = 0; y < HEIGHT; ++y) {
    const from = rowOf(y) * whole.width;
    for (let x = 0; x < WIDTH; ++x) picture[y * WIDTH + x] = device[from + columnOf(x)];
  }
  const pixels = new Uint8Array(picture.buffer);
  let binary = '';
  const chunk = 0x8000;
  for (let offset = 0; offset < pixels.length; offset += chunk) {
    binary += String.fromCharCode.apply(null, pixels.subarray(offset, offset + chunk));
  }
  return {
    width: WIDTH,
    height: HEIGHT,
    deviceWidth: source.width,
    deviceHeight: source.height,
    pixels: btoa(binary),
    text: document.getElementById('screen-text')?.textContent ?? null,
    state: document.body.dataset.state ?? null,
  };
}

// Remembers, for each keydown, whether the page kept the browser from acting
// on it; read once the event has gone through every listener.
function recordKeysInPage() {
  window.keysSeenByTest = [];
  window.addEventListener('keydown', (event) => {
    setTimeout(() => window.keysSeenByTest.push({ key: event.key, prevented: event.defaultPrevented }));
  });
}

export class DiskPage {
  // Serves the build folder (unless given a server: a page keeps its
  // stored settings only at the same origin, port included), starts a
  // browser and opens the page; every resource is released when the test
  // `t` ends.
  // `address` is the fragment the page is opened with ("#vanto").
  static async open(t, { server: givenServer, profileDirectory, beforeNavigation, reducedMotion, address = '' } = {}) {
    const server = givenServer ?? (await startStaticServer());
    if (!givenServer) t.after(() => server.close());
    const browser = await launchBrowser({ profileDirectory, reducedMotion });
    t.after(() => browser.close());
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(recordKeysInPage);
    const disk = new DiskPage(server.url, browser, page);
    if (beforeNavigation) await beforeNavigation(page);
    await disk.load(address);
    return disk;
  }

  // A first visit: the colour setup answered with n, up to the main menu.
  static async openAtMenu(t, options) {
    const disk = await DiskPage.open(t, options);
    await disk.waitForScreen(setupQuestionShown, 'the colour setup');
    await disk.press('n');
    await disk.waitForMenu();
    return disk;
  }

  constructor(url, browser, page) {
    this.url = url;
    this.browser = browser;
    this.page = page;
    this.errors = [];
    page.on('pageerror', (error) => this.errors.push(`page error: ${error.message}`));
    // The page names its icon, so no request at all may fail, a favicon's included.
    page.on('console', (message) => {
      const url = message.location()?.url;
      if (message.type() === 'error') this.errors.push(`console error: ${message.text()} (${url})`);
    });
    page.on('requestfailed', (request) => this.errors.push(`request failed: ${request.url()}`));
    page.on('response', (response) => {
      if (response.status() >= 400) this.errors.push(`HTTP ${response.status()}: ${response.url()}`);
    });
  }

  // No page error, no console error and no failed request so far.
  assertNoErrors() {
    if (this.errors.length > 0) throw new Error(`the page reported:\n${this.errors.join('\n')}`);
  }

  async load(address = '') {
    await this.page.goto(this.url + address, { waitUntil: 'load' });
    await this.waitForState('running');
  }

  async reload() {
    await this.page.reload({ waitUntil: 'load' });
    await this.waitForState('running');
  }

  async snapshot() {
    const raw = await this.page.evaluate(snapshotInPage);
    const pixels = Buffer.from(raw.pixels, 'base64');
    const screen = readScreen(pixels, raw.width, raw.height);
    return { screen, pixels, text: raw.text, state: raw.state };
  }

  async screen() {
    return (await this.snapshot()).screen;
  }

  state() {
    return this.page.evaluate(() => document.body.dataset.state ?? null);
  }

  async waitForState(state, timeout = DEFAULT_TIMEOUT_MS) {
    await this.page.waitForFunction((wanted) => document.body.dataset.state === wanted, { timeout }, state);
  }

  // Polls the decoded screen until `predicate(screen)` holds; on timeout the
  // error shows what the screen showed last.
  async waitForScreen(predicate, description, timeout = DEFAULT_TIMEOUT_MS) {
    const deadline = Date.now() + timeout;
    let last = null;
    for (;;) {
      last = await this.screen();
      if (predicate(last)) return last;
      if (Date.now() > deadline) {
        throw new Error(`timed out waiting for ${description}; the screen showed:\n${last.text()}`);
      }
      await new Promise((resolve) => setTimeout(resolve, POLL_INTERVAL_MS));
    }
  }

  waitForMenu(timeout) {
    return this.waitForScreen(menuShown, 'the main menu', timeout);
  }

  // One key, as a person types it: `modifiers` among Control, Alt, Shift.
  async press(key, modifiers = []) {
    for (const modifier of modifiers) await this.page.keyboard.down(modifier);
    // Both protocols know the space bar as " "; only Chromium's as "Space".
    await this.page.keyboard.press(key === 'Space' ? ' ' : key);
    for (const modifier of [...modifiers].reverse()) await this.page.keyboard.up(modifier);
  }

  keysSeen() {
    return this.page.evaluate(() => window.keysSeenByTest);
  }

  async cdp() {
    this.session ??= await this.page.createCDPSession();
    return this.session;
  }

  // A raw key event, for keys the keyboard layout of the driver does not know.
  async dispatchRawKey(event) {
    const session = await this.cdp();
    await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...event });
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
  }
}

export function setupQuestionShown(screen) {
  return screen.showsAt(25, 7, 'ORVEL POETRY SETUP') && screen.showsAt(24, 16, 'Do you have a color screen? [ ]');
}

export function exitQuestionShown(screen) {
  return screen.showsAt(20, 13, 'Are you sure you want to exit? [N]');
}

export function helpShown(screen) {
  return screen.showsAt(34, 2, 'HELP') && screen.showsAt(21, 24, 'Press SPACE BAR when ready....');
}

export function noticeShown(screen) {
  return screen.showsAt(13, 7, 'This program and the collection of poetry');
}

// A document's first page in the reading window, with its key hint.
export function firstPageShown(screen, spacedTitle) {
  return screen.contains(spacedTitle) && screen.showsAt(31, 24, 'F1 - HELP');
}

export function viewerTitleShown(screen) {
  return screen.showsAt(33, 23, 'SELANTARA') && screen.showsAt(33, 24, '---------');
}

export function ombrelaShown(screen) {
  return screen.rowContains(1, 'OMBRELA - an EGA experiment');
}

// The main menu's layout, read from its picture: where its texts stand.
const MAIN_MENU = loadPicture('main-menu');

// The menu's seven entries as { label, x, y }: each label stands alone in
// its row of the menu box, between the frame's two sides.
export const MENU_ENTRIES = MAIN_MENU.lines.flatMap((line, index) => {
  const found = /\u2551\s+(\d\. .*\S)\s*\u2551/.exec(line);
  return found ? [{ label: found[1], x: line.indexOf(found[1]) + 1, y: index + 1 }] : [];
});
if (MENU_ENTRIES.map(({ label }) => label[0]).join('') !== '1234567') {
  throw new Error(`the main menu's picture shows the entries ${MENU_ENTRIES.map(({ label }) => label).join(', ')}`);
}

// Texts that show only on the main menu, each where its picture has it.
const MENU_MARKS = ['F3-NOTICE  ESC-Exit', 'Choice :  [ ]', '1. Aldoria'].map((text) => ({
  text,
  ...positionIn(MAIN_MENU, text),
}));

// The main menu is up: its key bar, its choice field and its first entry.
export function menuShown(screen) {
  return MENU_MARKS.every(({ text, x, y }) => screen.showsAt(x, y, text));
}

// The row of the menu box on which entry n's label stands.
export const entryRow = (entry) => MENU_ENTRIES[entry - 1].y;

// The entry whose label shows on red, or null.
export function highlightedEntry(screen) {
  for (let entry = 1; entry <= MENU_ENTRIES.length; ++entry) {
    const { x, y } = MENU_ENTRIES[entry - 1];
    if (screen.cell(x, y).background === 4) return entry;
  }
  return null;
}

// A settings file as a reader may leave it by hand, put into the disk's
// folder (the module's web_place_file) while the menu runs; the disk reads
// it when it starts again after its end.
export async function replaceSettingsFile(disk, contents) {
  const written = await disk.page.evaluate((text) => {
    if (typeof Module._web_place_file !== 'function') return false;
    const name = new TextEncoder().encode('Lyrix.INI\0');
    const bytes = Uint8Array.from(text, (character) => character.charCodeAt(0));
    const at = Module._malloc(name.length + bytes.length);
    Module.HEAPU8.set(name, at);
    Module.HEAPU8.set(bytes, at + name.length);
    Module._web_place_file(at, at + name.length, bytes.length);
    Module._free(at);
    return true;
  }, contents);
  assert.ok(written, 'the module takes a file into its folder (web_place_file)');
}

// Puts `contents` in place as the settings file, ends the disk (Esc, y) and
// starts it again (Enter), so that it reads them; resolves at the menu.
export async function restartWithSettingsFile(disk, contents) {
  await replaceSettingsFile(disk, contents);
  await disk.press('Escape');
  await disk.waitForScreen(exitQuestionShown, 'the exit question');
  await disk.press('y');
  await disk.waitForState('ended');
  await disk.press('Enter');
  await disk.waitForMenu();
}
