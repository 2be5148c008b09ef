// Benchmark of the web edition in headless Chromium. Not a test: it never
// fails, it prints a table. Run it by hand after `make web`:
//
//   node tests/web/bench.mjs [build/web]      (or POETRY_WEB_DIR=... node tests/web/bench.mjs)
//
// It measures, against the aims in the last column:
// - navigation to the first full frame: from navigation start (the
//   Performance API's time origin) to the moment the body state is
//   "running" and the text copy shows the main menu, over warm reloads (the
//   settings already stored, so the menu is the first screen), and once cold
//   (a fresh profile: the first screen is the colour setup); the canvas is
//   decoded once to confirm the menu's cells; the navigation and paint
//   timings of the Performance API beside it;
// - bytes transferred for one load with the cache off (sum of the
//   responses' encoded sizes from the DevTools protocol's Network events),
//   and the folder's files raw and gzip-compressed at level 9, as a static
//   host would serve them;
// - key to painted frame: from a keydown's timestamp (sent through the
//   DevTools protocol) to the first animation frame in which the canvas
//   shows the red highlight on the next entry, Down 50 times; beside it the
//   browser's input delivery, the time until the page's handler has drawn
//   the canvas, and the frame period that bounds the rest;
// - memory: the WebAssembly memory's size and, where Chromium has it,
//   performance.memory's JavaScript heap;
// - idle: the main thread's busy time (the DevTools protocol's TaskDuration)
//   over 10 s with the menu shown and nothing pressed, as a share of a core,
//   and the number of timers the page set meanwhile;
// - first frame cold under DevTools throttling (Slow 3G and Fast 3G) from a
//   server that compresses with gzip, each in a fresh browser context.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { gzipSync } from 'node:zlib';

import { PredefinedNetworkConditions } from 'puppeteer-core';

import { launchBrowser } from './support/browser.mjs';
import { menuShown, snapshotInPage } from './support/diskPage.mjs';
import { readScreen } from './support/screenReader.mjs';
import { requireWebBuild, startStaticServer, webDirectory } from './support/staticServer.mjs';

const WARM_LOADS = 10;
const KEY_REPEATS = 50;
const AIM_FIRST_FRAME_MS = 100;
const AIM_COMPRESSED_BYTES = 100_000;
const AIM_KEY_TO_FRAME_MS = 17;
const MENU_TEXT = 'F3-NOTICE  ESC-Exit';
const SETUP_TEXT = 'Do you have a color screen? [ ]';
const IDLE_SECONDS = 10;
const AIM_IDLE_SHARE = 0.001;
const THROTTLED = ['Slow 3G', 'Fast 3G'];
const THROTTLED_LOADS = 3;

// Runs in the page before its own scripts: notes when the state and the
// text copy first reach a screen, keeps hold of the module's memory, and
// measures key-to-frame on request.
function instrumentPage(menuText, setupText) {
  const marks = { running: null, menu: null, setup: null };
  window.benchMarks = marks;
  const watch = () => {
    const now = performance.now();
    if (marks.running === null && document.body?.dataset.state === 'running') marks.running = now;
    const text = document.getElementById('screen-text')?.textContent ?? '';
    if (marks.menu === null && text.includes(menuText)) marks.menu = now;
    if (marks.setup === null && text.includes(setupText)) marks.setup = now;
  };
  new MutationObserver(watch).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });

  window.benchTimers = 0;
  const nativeSetTimeout = window.setTimeout;
  window.setTimeout = function (...args) {
    ++window.benchTimers;
    return nativeSetTimeout.apply(window, args);
  };

  window.benchMemories = [];
  const keep = (memory) => memory instanceof WebAssembly.Memory && window.benchMemories.push(memory);
  const NativeMemory = WebAssembly.Memory;
  WebAssembly.Memory = function Memory(descriptor) {
    const memory = new NativeMemory(descriptor);
    keep(memory);
    return memory;
  };
  WebAssembly.Memory.prototype = NativeMemory.prototype;
  const keepExports = (result) => {
    const instance = result.instance ?? result;
    for (const value of Object.values(instance.exports ?? {})) keep(value);
    return result;
  };
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const native = WebAssembly[name];
    if (native) WebAssembly[name] = (...args) => native.apply(WebAssembly, args).then(keepExports);
  }

  // Key to frame: armed with the canvas pixel to watch and the colour it
  // must turn; resolved with the times once a frame shows it.
  const probe = document.createElement('canvas');
  probe.width = 1;
  probe.height = 1;
  const probeContext = probe.getContext('2d', { willReadFrequently: true });
  window.benchArm = (x, y, rgb) =>
    new Promise((resolve) => {
      window.benchArmed = { x, y, rgb, resolve };
    });
  window.addEventListener('keydown', (event) => {
    const armed = window.benchArmed;
    if (!armed) return;
    window.benchArmed = null;
    const keyTime = event.timeStamp;
    const delivered = performance.now() - keyTime;
    const shows = () => {
      probeContext.drawImage(document.getElementById('screen'), armed.x, armed.y, 1, 1, 0, 0, 1, 1);
      const [r, g, b] = probeContext.getImageData(0, 0, 1, 1).data;
      return ((r << 16) | (g << 8) | b) === armed.rgb;
    };
    // The page listens on the document: this listener on the window runs
    // once the page's listener and the work it queued (the module's
    // resumption) are done; the frames are watched from there.
    window.addEventListener('keydown', () => {
      const drawn = shows() ? performance.now() - keyTime : null;
      let frames = 0;
      const check = () => {
        ++frames;
        if (shows()) armed.resolve({ keyToFrame: performance.now() - keyTime, keyToDrawn: drawn, delivered, frames });
        else requestAnimationFrame(check);
      };
      requestAnimationFrame(check);
    }, { once: true });
  }, true);

  // The browser's own frame period, which bounds key-to-frame from below.
  window.benchFramePeriod = (count) =>
    new Promise((resolve) => {
      const times = [];
      const step = (time) => {
        times.push(time);
        if (times.length > count) resolve(times.slice(1).map((t, i) => t - times[i]));
        else requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const ms = (value) => (value === null || value === undefined ? 'n/a' : `${value.toFixed(1)} ms`);
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;

function filesOf(folder) {
  return readdirSync(folder, { recursive: true })
    .map((name) => join(folder, name))
    .filter((path) => statSync(path).isFile());
}

async function decodedScreen(page) {
  const raw = await page.evaluate(snapshotInPage);
  return readScreen(Buffer.from(raw.pixels, 'base64'), raw.width, raw.height);
}

async function pageTimings(page) {
  return page.evaluate(() => {
    const [navigation] = performance.getEntriesByType('navigation');
    const paints = Object.fromEntries(performance.getEntriesByType('paint').map((entry) => [entry.name, entry.startTime]));
    return {
      marks: window.benchMarks,
      responseEnd: navigation?.responseEnd,
      domContentLoaded: navigation?.domContentLoadedEventEnd,
      load: navigation?.loadEventEnd,
      firstPaint: paints['first-paint'],
      firstContentfulPaint: paints['first-contentful-paint'],
    };
  });
}

async function waitForMark(page, name) {
  await page.waitForFunction((mark) => window.benchMarks?.[mark] !== null && window.benchMarks?.running !== null,
    { timeout: 60_000 }, name);
}

async function main() {
  if (process.argv[2]) process.env.POETRY_WEB_DIR = process.argv[2];
  const folder = requireWebBuild(webDirectory());
  const server = await startStaticServer(folder);
  const browser = await launchBrowser();
  const rows = [];
  const row = (what, value, aim = '') => rows.push([what, value, aim]);
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(instrumentPage, MENU_TEXT, SETUP_TEXT);
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    await session.send('Network.setCacheDisabled', { cacheDisabled: true });
    let transferred = 0;
    let responses = 0;
    session.on('Network.loadingFinished', (event) => {
      transferred += event.encodedDataLength;
      ++responses;
    });

    // Cold: a fresh profile, whose first screen is the colour setup.
    await page.goto(server.url, { waitUntil: 'load' });
    await waitForMark(page, 'setup');
    const cold = await pageTimings(page);
    const coldTransferred = transferred;
    const coldResponses = responses;
    await page.keyboard.press('n');
    await page.waitForFunction((text) => document.getElementById('screen-text')?.textContent.includes(text), {}, MENU_TEXT);
    // Let the stored settings reach the browser's database before reloading.
    await new Promise((resolve) => setTimeout(resolve, 500));

    const warm = [];
    let lastWarm = null;
    for (let i = 0; i < WARM_LOADS; ++i) {
      await page.reload({ waitUntil: 'load' });
      await waitForMark(page, 'menu');
      lastWarm = await pageTimings(page);
      warm.push(Math.max(lastWarm.marks.running, lastWarm.marks.menu));
    }
    const menuDecodes = menuShown(await decodedScreen(page));

    row('first frame, cold (fresh profile, setup screen)', ms(Math.max(cold.marks.running, cold.marks.setup)), `<= ${AIM_FIRST_FRAME_MS} ms`);
    row(`first frame, warm (menu), median of ${WARM_LOADS}`, ms(median(warm)), `<= ${AIM_FIRST_FRAME_MS} ms`);
    row(`first frame, warm (menu), max of ${WARM_LOADS}`, ms(Math.max(...warm)));
    row('menu cells decode from the canvas', menuDecodes ? 'yes' : 'NO');
    row('cold: response end', ms(cold.responseEnd));
    row('cold: DOMContentLoaded end', ms(cold.domContentLoaded));
    row('cold: load event end', ms(cold.load));
    row('cold: first paint / first contentful paint', `${ms(cold.firstPaint)} / ${ms(cold.firstContentfulPaint)}`);
    row('warm: load event end', ms(lastWarm.load));
    row('transferred for one load, cache off', `${kb(coldTransferred)} in ${coldResponses} responses`);

    const files = filesOf(folder);
    let raw = 0;
    let compressed = 0;
    const perFile = [];
    for (const file of files) {
      const bytes = readFileSync(file);
      const gzipped = gzipSync(bytes, { level: 9 }).length;
      raw += bytes.length;
      compressed += gzipped;
      perFile.push([relative(folder, file), bytes.length, gzipped]);
    }
    row(`build/web, ${files.length} files, raw`, kb(raw));
    row('build/web, gzip level 9', kb(compressed), `<= ${kb(AIM_COMPRESSED_BYTES)}`);
    perFile.sort((a, b) => b[2] - a[2]);
    for (const [name, size, gzipped] of perFile.slice(0, 5)) row(`  ${name}`, `${kb(size)} raw, ${kb(gzipped)} gzip`);

    // Key to frame: Down 50 times, each watched on the next entry's label.
    await session.send('Network.disable');
    const keyTimes = [];
    const drawnTimes = [];
    const deliveryTimes = [];
    const frameCounts = [];
    let entry = 1;
    for (let i = 0; i < KEY_REPEATS; ++i) {
      const next = (entry % 7) + 1;
      const x = (27 - 1) * 9 + 8;
      const y = (4 + 2 * next - 1) * 16;
      const result = page.evaluate((px, py) => window.benchArm(px, py, 0xaa0000), x, y);
      await page.waitForFunction(() => window.benchArmed);
      const down = { key: 'ArrowDown', code: 'ArrowDown', windowsVirtualKeyCode: 40 };
      await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...down });
      await session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...down });
      const { keyToFrame, keyToDrawn, delivered, frames } = await result;
      deliveryTimes.push(delivered);
      keyTimes.push(keyToFrame);
      if (keyToDrawn !== null) drawnTimes.push(keyToDrawn);
      frameCounts.push(frames);
      entry = next;
    }
    row(`key to painted frame, median of ${KEY_REPEATS}`, ms(median(keyTimes)), `<= ${AIM_KEY_TO_FRAME_MS} ms`);
    row(`key to painted frame, max of ${KEY_REPEATS}`, ms(Math.max(...keyTimes)));
    row('animation frames until it showed, median / max', `${median(frameCounts)} / ${Math.max(...frameCounts)}`);
    row(`key to its first listener (the browser's input delivery), median`, ms(median(deliveryTimes)));
    row(`key to canvas drawn by the page's handler, median of ${drawnTimes.length}`, drawnTimes.length ? ms(median(drawnTimes)) : 'n/a');
    const periods = await page.evaluate(() => window.benchFramePeriod(60));
    row('animation frame period here, median / max', `${ms(median(periods))} / ${ms(Math.max(...periods))}`);

    // Idle: the menu shown, nothing pressed.
    await page.bringToFront();
    const busy = async () => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    await session.send('Performance.enable');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const timersBefore = await page.evaluate(() => window.benchTimers);
    const busyBefore = await busy();
    await new Promise((resolve) => setTimeout(resolve, IDLE_SECONDS * 1000));
    const idleShare = (await busy() - busyBefore) / IDLE_SECONDS;
    const timersSet = (await page.evaluate(() => window.benchTimers)) - timersBefore;
    row(`idle main thread over ${IDLE_SECONDS} s, menu shown`, `${(idleShare * 100).toFixed(3)} % of a core`, `<= ${(AIM_IDLE_SHARE * 100).toFixed(1)} %`);
    row(`timers set while idle, per second`, (timersSet / IDLE_SECONDS).toFixed(1));

    const memory = await page.evaluate(() => ({
      wasm: [...new Set(window.benchMemories)].map((m) => m.buffer.byteLength),
      heap: performance.memory ? { used: performance.memory.usedJSHeapSize, total: performance.memory.totalJSHeapSize } : null,
    }));
    row('WebAssembly memory', memory.wasm.length ? memory.wasm.map(kb).join(' + ') : 'not found');
    row('JavaScript heap used / total', memory.heap ? `${kb(memory.heap.used)} / ${kb(memory.heap.total)}` : 'n/a');
    // Throttled cold loads from a compressing server.
    const compressing = await startStaticServer(folder, { compress: true });
    try {
      for (const name of THROTTLED) {
        const times = [];
        for (let i = 0; i < THROTTLED_LOADS; ++i) {
          const context = await browser.createBrowserContext();
          const fresh = await context.newPage();
          await fresh.evaluateOnNewDocument(instrumentPage, MENU_TEXT, SETUP_TEXT);
          await fresh.emulateNetworkConditions(PredefinedNetworkConditions[name]);
          await fresh.goto(compressing.url, { waitUntil: 'load', timeout: 60_000 });
          await waitForMark(fresh, 'setup');
          const timings = await pageTimings(fresh);
          times.push(Math.max(timings.marks.running, timings.marks.setup));
          await context.close();
        }
        row(`first frame, cold, ${name}, gzip, median of ${THROTTLED_LOADS}`, ms(median(times)));
      }
    } finally {
      await compressing.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
  const widths = [0, 1, 2].map((column) => Math.max(...rows.map((r) => r[column].length), ['measure', 'value', 'aim'][column].length));
  const line = (cells) => cells.map((cell, column) => cell.padEnd(widths[column])).join('  ').trimEnd();
  console.log(line(['measure', 'value', 'aim']));
  console.log(line(widths.map((width) => '-'.repeat(width))));
  for (const r of rows) console.log(line(r));
}

main().catch((error) => {
  console.error(`benchmark stopped: ${error.message}`);
  process.exitCode = 0;
});
