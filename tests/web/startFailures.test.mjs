// Every way the page can fail to start says so on the page, in plain words
// and within a few seconds: never a black page.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { launchBrowser } from './support/browser.mjs';
import { requireWebBuild, startStaticServer } from './support/staticServer.mjs';

const SAID_WITHIN_MS = 5000;
const CSP_WITHOUT_WASM = "default-src 'self'; script-src 'self'";

// Each way to fail: how the page is served or opened, the failure the page
// names and words its message holds.
const FAILURES = [
  { name: 'opened as a file', fromFile: true, kind: 'file', says: [/opened as a file/, /http\.server/] },
  { name: 'a CSP that forbids compiling WebAssembly', server: { headers: { 'Content-Security-Policy': CSP_WITHOUT_WASM } },
    kind: 'csp', says: [/security settings/, /'wasm-unsafe-eval'/] },
  { name: 'disk.wasm missing', server: { files: { 'disk.wasm': null } }, kind: 'missing', says: [/could not be loaded/, /disk\.wasm/] },
  { name: 'disk.js missing', server: { files: { 'disk.js': null } }, kind: 'missing', says: [/could not be loaded/, /disk\.js/] },
  { name: 'disk.wasm damaged', server: { files: { 'disk.wasm': Buffer.from('not a WebAssembly module at all') } },
    kind: 'corrupt', says: [/damaged/, /disk\.wasm/] },
  { name: 'disk.js damaged', server: { files: { 'disk.js': Buffer.from('this is } not { JavaScript') } },
    kind: 'corrupt', says: [/damaged/, /disk\.js/] },
  { name: 'a browser without WebAssembly', server: {}, beforeNavigation: () => { delete window.WebAssembly; },
    kind: 'no-wasm', says: [/cannot run the disk/, /WebAssembly/] },
  { name: 'a crash of the program', server: {},
    // A fault inside the running module: it runs out of its memory.
    afterStart: (page) => page.evaluate(() => {
      setTimeout(() => window.Module._malloc(64 * 1024 * 1024));
    }),
    kind: 'crash', says: [/stopped because of an error/, /Reload/] },
];

for (const failure of FAILURES) {
  test(`the page says why it cannot go on: ${failure.name}`, async (t) => {
    let url;
    if (failure.fromFile) {
      url = pathToFileURL(join(requireWebBuild(), 'index.html')).href;
    } else {
      const server = await startStaticServer(requireWebBuild(), failure.server);
      t.after(() => server.close());
      url = server.url;
    }
    const browser = await launchBrowser();
    t.after(() => browser.close());
    const page = await browser.newPage();
    if (failure.beforeNavigation) await page.evaluateOnNewDocument(failure.beforeNavigation);
    const started = Date.now();
    await page.goto(url, { waitUntil: 'load' });
    if (failure.afterStart) {
      await page.waitForFunction(() => document.body.dataset.state === 'running', { timeout: 10_000 });
      await failure.afterStart(page);
    }
    await page.waitForFunction(() => document.body.dataset.state === 'failed', { timeout: SAID_WITHIN_MS });
    if (!failure.afterStart) assert.ok(Date.now() - started < SAID_WITHIN_MS + 1000, 'said within five seconds');
    const said = await page.evaluate(() => {
      const box = document.getElementById('failure');
      const rect = box.getBoundingClientRect();
      return { kind: document.body.dataset.failure, text: box.textContent, shown: !box.hidden && rect.width > 0 && rect.height > 0 };
    });
    assert.equal(said.kind, failure.kind);
    assert.ok(said.shown, 'the message is on the page');
    for (const words of failure.says) assert.match(said.text, words);
  });
}

test('while the files load the page says it is loading', async (t) => {
  const server = await startStaticServer();
  t.after(() => server.close());
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const page = await browser.newPage();
  // Hold disk.wasm back: the page stays in its loading state meanwhile.
  await page.setRequestInterception(true);
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  page.on('request', (request) => {
    if (request.url().endsWith('/disk.wasm')) held.then(() => request.continue());
    else request.continue();
  });
  await page.goto(server.url, { waitUntil: 'domcontentloaded' });
  const status = await page.$eval('#status', (element) => ({ text: element.textContent, shown: element.getBoundingClientRect().height > 0 }));
  assert.match(status.text, /Loading/);
  assert.ok(status.shown, 'the loading text is on the page');
  release();
  await page.waitForFunction(() => document.body.dataset.state === 'running', { timeout: 10_000 });
  assert.equal(await page.$eval('#status', (element) => element.getBoundingClientRect().height), 0, 'gone once the disk shows');
});

test('a disk.wasm that never answers is said in words, with what to do', async (t) => {
  const server = await startStaticServer(requireWebBuild(), { stall: ['disk.wasm'] });
  t.after(() => server.close());
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const page = await browser.newPage();
  await page.goto(server.url, { waitUntil: 'domcontentloaded' });
  // The page says so after about eight seconds without a byte.
  await page.waitForFunction(() => document.body.dataset.stalled === 'true', { timeout: 30_000 });
  const status = await page.$eval('#status', (element) => ({ text: element.textContent, shown: element.getBoundingClientRect().height > 0 }));
  assert.ok(status.shown, 'the words are on the page');
  assert.match(status.text, /Nothing has arrived/);
  assert.match(status.text, /check the connection|reload/i);
});

// The status line's texts from the first one on.
function watchStatus() {
  window.statusTexts = [];
  new MutationObserver(() => {
    const status = document.getElementById('status');
    if (status) window.statusTexts.push(status.textContent);
  }).observe(document, { childList: true, characterData: true, subtree: true });
}

for (const compress of [false, true]) {
  test(`the download's progress is a share of disk.wasm${compress ? ', from a server that compresses it' : ''}`, async (t) => {
    const server = await startStaticServer(requireWebBuild(), { compress });
    t.after(() => server.close());
    const browser = await launchBrowser();
    t.after(() => browser.close());
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(watchStatus);
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => document.body.dataset.state === 'running', { timeout: 10_000 });
    const texts = await page.evaluate(() => window.statusTexts);
    assert.ok(texts.some((text) => /\d+ % of \d+ KB/.test(text)), `a share was shown: ${JSON.stringify(texts)}`);
  });
}
