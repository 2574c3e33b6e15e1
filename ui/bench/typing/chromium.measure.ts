// Typing and page switching in headless Chromium (browser mode), keys and
// clicks through the DevTools protocol. Run by bench/selfmap-typing.sh;
// prints figures, never fails on speed.
import { afterAll, beforeAll, it } from 'vitest';
import { measureParts, measureSwitching, measureTyping } from './cases';
import { ChromiumDriver } from './drivers';

let driver: ChromiumDriver;
beforeAll(async () => { driver = await ChromiumDriver.start(); });
afterAll(async () => { await driver.close(); });

it('measures typing and switching in Chromium', async () => {
  await measureParts({ typing: measureTyping, switching: measureSwitching }, driver);
});
