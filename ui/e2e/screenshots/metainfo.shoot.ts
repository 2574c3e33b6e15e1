// The screenshot of the real window for the desktop metainfo, taken by the
// build (scripts/screenshots.sh) rather than by `make test`: the home page
// of a fresh start with an empty document.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, it } from 'vitest';
import { NivraSession } from '../webkit/webdriver';

const output = process.env.NIVRA_SCREENSHOT_DIR ?? '';

it('takes the home page', async () => {
  expect(output).not.toBe('');
  mkdirSync(output, { recursive: true });
  const session = await NivraSession.start();
  try {
    // A busy build machine may take a while to draw the first page.
    await session.waitForFirstSave(60_000);
    await session.afterTwoFrames();
    writeFileSync(join(output, 'home.png'), await session.screenshot());
  } finally {
    await session.close();
  }
});
