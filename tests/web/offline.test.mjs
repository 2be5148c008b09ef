// The disk kept for offline visits and installable: served from a sub-path
// under a strict Content-Security-Policy, it starts again with the server
// gone; its manifest and icons are there, and disk.wasm is fetched
// alongside disk.js.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { DiskPage, menuShown, setupQuestionShown } from './support/diskPage.mjs';
import { requireWebBuild, startStaticServer } from './support/staticServer.mjs';

const STRICT_POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
const SUB_PATH = '/some/dir/';

// Waits until the service worker has kept the folder and controls the page.
async function untilKeptByTheWorker(disk) {
  await disk.page.waitForFunction(
    async () => (await navigator.serviceWorker.ready) && navigator.serviceWorker.controller !== null,
    { timeout: 10_000 },
  ).catch(async () => {
    await disk.reload();  // a first visit's page is controlled from its next load on
    await disk.page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10_000 });
  });
}

function pngSize(file) {
  const bytes = readFileSync(file);
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

test('the manifest names the disk, starts in its folder and has icons of 192 and 512 pixels', () => {
  const folder = requireWebBuild();
  const manifest = JSON.parse(readFileSync(join(folder, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.name, 'Orvel Poetry 1980-1990');
  assert.ok(manifest.short_name && manifest.short_name.length <= 12, 'a short name for a home screen');
  assert.equal(manifest.start_url, './');
  assert.equal(manifest.display, 'standalone');
  assert.equal(manifest.background_color, '#000000');
  assert.equal(manifest.theme_color, '#000000');
  const sizes = manifest.icons.map((icon) => {
    assert.deepEqual(pngSize(join(folder, icon.src)), { width: Number(icon.sizes.split('x')[0]), height: Number(icon.sizes.split('x')[1]) });
    return icon.sizes;
  });
  assert.deepEqual(sizes.sort(), ['192x192', '512x512']);
});

test('after one visit from a sub-path under a strict policy, the disk starts with no server', async (t) => {
  const folder = requireWebBuild();
  const server = await startStaticServer(folder, { basePath: SUB_PATH, headers: { 'Content-Security-Policy': STRICT_POLICY } });
  let serverClosed = false;
  t.after(() => (serverClosed ? undefined : server.close()));
  const disk = await DiskPage.open(t, { server });
  assert.ok(disk.url.endsWith(SUB_PATH));
  await disk.waitForScreen(setupQuestionShown, 'the colour setup');
  await disk.press('n');
  await disk.waitForMenu();

  // disk.wasm was asked for before disk.js had arrived, not after it.
  const timing = await disk.page.evaluate(() => {
    const entry = (name) => performance.getEntriesByType('resource').find((e) => e.name.endsWith('/' + name));
    return { wasmStart: entry('disk.wasm')?.startTime, scriptEnd: entry('disk.js')?.responseEnd };
  });
  assert.ok(timing.wasmStart < timing.scriptEnd, `disk.wasm fetched alongside disk.js (${JSON.stringify(timing)})`);

  await untilKeptByTheWorker(disk);
  disk.assertNoErrors();

  await server.close();
  serverClosed = true;
  disk.errors.length = 0;
  await disk.reload();
  await disk.waitForMenu();
  assert.ok(menuShown(await disk.screen()), 'the menu, with the colours kept, and no network');
  const scope = await disk.page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
  assert.ok(scope.endsWith(SUB_PATH), `the worker keeps the sub-path's folder, not ${scope}`);
});

test('a new build shows at the next visit, whatever the host lets the browser cache', async (t) => {
  const folder = requireWebBuild();
  // The next build: a page and a worker that differ from this one's.
  const files = {};
  const server = await startStaticServer(folder, { files, headers: { 'Cache-Control': 'max-age=3600' } });
  t.after(() => server.close());
  const disk = await DiskPage.open(t, { server });
  await untilKeptByTheWorker(disk);
  const page = readFileSync(join(folder, 'index.html'), 'utf8');
  const worker = readFileSync(join(folder, 'sw.js'), 'utf8');
  const version = /"([0-9a-f]{16})"/.exec(worker)[1];
  files['index.html'] = page.replace('<title>', '<meta name="build" content="next"><title>');
  files['sw.js'] = worker.replace(version, 'feedfacefeedface');
  // A new visit, as from a bookmark: no reload, which would ask afresh anyway.
  await disk.page.goto('about:blank');
  await disk.load();
  assert.equal(await disk.page.evaluate(() => document.querySelector('meta[name="build"]')?.content ?? null), 'next',
    'the next visit shows the new build');
  disk.assertNoErrors();
});
