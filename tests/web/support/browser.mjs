// The system's own headless Chromium (over the DevTools protocol) or
// Firefox (over WebDriver BiDi), never a downloaded one, with a fresh
// profile for each test. POETRY_BROWSER picks one: chromium (the default)
// or firefox.
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import puppeteer from 'puppeteer-core';

const BROWSER_NAMES = {
  chromium: ['chromium', 'chromium-browser', 'google-chrome'],
  firefox: ['firefox-esr', 'firefox'],
};

// The browser the tests run in: "chromium" or "firefox".
export const browserName = process.env.POETRY_BROWSER || 'chromium';
if (!BROWSER_NAMES[browserName]) throw new Error(`POETRY_BROWSER is "${browserName}", not chromium or firefox`);
export const inFirefox = browserName === 'firefox';

// Options of a test that needs Chromium's DevTools protocol (raw key
// events, input methods, touch and media emulation): it runs in Chromium's
// pass and is skipped in Firefox's.
export const needsChromium = { skip: inFirefox && 'it drives Chromium\'s DevTools protocol' };

// CHROMIUM_PATH or FIREFOX_PATH, or the first such browser on the PATH.
export function browserPath(name = browserName) {
  const fromEnvironment = process.env[`${name.toUpperCase()}_PATH`];
  if (fromEnvironment) return fromEnvironment;
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    for (const program of BROWSER_NAMES[name]) {
      const candidate = join(folder, program);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error(`no ${name} found: install Debian's ${name === 'firefox' ? 'firefox-esr' : name} or set ${name.toUpperCase()}_PATH`);
}

export function newProfileDirectory() {
  return mkdtempSync(join(tmpdir(), 'poetry-web-profile-'));
}

// Starts Chromium on `profileDirectory` (a fresh one unless given); closing
// the returned browser removes a profile it made itself.
// `reducedMotion` starts it as if the system asked for reduced motion.
export async function launchBrowser({ profileDirectory, reducedMotion = false } = {}) {
  const ownProfile = !profileDirectory;
  const userDataDir = profileDirectory ?? newProfileDirectory();
  const common = {
    executablePath: browserPath(),
    headless: true,
    userDataDir,
    defaultViewport: { width: 1280, height: 800 },
    // A page that stops answering fails its test in seconds, not minutes.
    protocolTimeout: 30_000,
  };
  let browser;
  if (inFirefox) {
    browser = await puppeteer.launch({
      ...common,
      browser: 'firefox',
      extraPrefsFirefox: {
        // Service workers on the loopback address, as on any secure origin.
        'dom.serviceWorkers.testing.enabled': true,
        'network.captive-portal-service.enabled': false,
        'browser.safebrowsing.update.enabled': false,
        'ui.prefersReducedMotion': reducedMotion ? 1 : 0,
      },
    });
  } else {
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
    if (reducedMotion) args.push('--force-prefers-reduced-motion');
    browser = await puppeteer.launch({ ...common, args, ignoreDefaultArgs: ['--enable-automation'] });
  }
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
