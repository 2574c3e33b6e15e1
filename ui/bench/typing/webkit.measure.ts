// Typing and page switching in the real desktop window, with real key presses
// and clicks on the X display (xdotool). Run by bench/selfmap-typing.sh;
// prints figures, never fails on speed.
import { afterAll, beforeAll, it } from 'vitest';
import { measureParts, measureSwitching, measureTyping, measureTypingDuringAutosaves } from './cases';
import { WindowDriver } from './drivers';

let driver: WindowDriver;
beforeAll(async () => { driver = await WindowDriver.start(); });
afterAll(async () => { await driver.close(); });

it('measures typing and switching in the desktop window', async () => {
  await measureParts({ typing: measureTyping, autosave: measureTypingDuringAutosaves, switching: measureSwitching }, driver);
});
