import { chromium, type Browser } from 'playwright-core';

// Debian's Chromium, headless, without the background services that would
// reach for the network. playwright-core gives every launch a fresh, temporary
// user data dir and removes it on close.
export const CHROMIUM_PATH = '/usr/bin/chromium';

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--no-first-run',
];

export function launchChromium(): Promise<Browser> {
  return chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args: CHROMIUM_ARGS });
}
