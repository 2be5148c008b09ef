// Headless Chromium (the system's own, never a downloaded one) driven
// through the DevTools protocol, with a fresh profile for each test.
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import puppeteer from 'puppeteer-core';

const BROWSER_NAMES = ['chromium', 'chromium-browser', 'google-chrome'];

// CHROMIUM_PATH, or the first Chromium found on the PATH.
export function chromiumPath() {
  if (process.env.CHROMIUM_PATH) return process.env.CHROMIUM_PATH;
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of BROWSER_NAMES) {
      const candidate = join(folder, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no Chromium found: install Debian\'s chromium or set CHROMIUM_PATH');
}

export function newProfileDirectory() {
  return mkdtempSync(join(tmpdir(), 'poetry-web-profile-'));
}

// Starts Chromium on `profileDirectory` (a fresh one unless given); closing
// the returned browser removes a profile it made itself.
export async function launchBrowser({ profileDirectory } = {}) {
  const ownProfile = !profileDirectory;
  const userDataDir = profileDirectory ?? newProfileDirectory();
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${userDataDir}`,
  ];
  // Chromium's sandbox refuses to start as root; as any other user it stays on.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    args,
    ignoreDefaultArgs: ['--enable-automation'],
    userDataDir,
    defaultViewport: { width: 1280, height: 800 },
    // A page that stops answering fails its test in seconds, not minutes.
    protocolTimeout: 30_000,
  });
  // Closing twice is harmless, so a test may end its browser early.
  const close = browser.close.bind(browser);
  let closed = null;
  browser.close = () => {
    closed ??= close().then(() => {
      if (ownProfile) rmSync(userDataDir, { recursive: true, force: true });
    });
    return closed;
  };
  return browser;
}
