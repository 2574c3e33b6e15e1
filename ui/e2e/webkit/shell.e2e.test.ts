// The interface shell in the real desktop window.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { textsFor } from '../../i18n/languages';
import { NivraSession } from './webdriver';

const en = textsFor('en');
const screenshotDir = join(import.meta.dirname, '../../../artifacts/screenshots');
let session: NivraSession;

const systemLanguage = process.env.LANGUAGE;

// The window follows the system's preferred languages; this test wants English.
beforeEach(async () => {
  process.env.LANGUAGE = 'en_GB';
  session = await NivraSession.start();
});
afterEach(async () => {
  await session.close();
  if (systemLanguage === undefined) delete process.env.LANGUAGE;
  else process.env.LANGUAGE = systemLanguage;
});

describe('the shell in the desktop window', () => {
  it('renders the home page with the "Encrypted on this device" badge', async () => {
    await session.waitFor('.page-home');
    const shown = (await session.execute(`
      const badge = document.querySelector('.privacy-badge');
      return { lang: document.documentElement.lang, badge: badge.textContent, title: badge.title,
        current: document.querySelector('.nav-item[aria-current="page"]').dataset.route,
        notes: document.querySelector('[data-stat="notes"] .stat-number').textContent };
    `)) as { lang: string; badge: string; title: string; current: string; notes: string };
    expect(shown).toEqual({ lang: 'en', badge: 'Encrypted on this device', title: en.privacyBadge.encryptedTitle,
      current: 'home', notes: '0' });
    await session.afterTwoFrames();
    mkdirSync(screenshotDir, { recursive: true });
    writeFileSync(join(screenshotDir, 'desktop-home-en.png'), await session.screenshot());
  });
});
