// What the typing benchmark measures, the same in Chromium and in the window:
// keystrokes into the app's fields against a plain textarea on the same page,
// and switching pages against switching to the home page.
import type { AppData } from '../../document/types';
import type { RouteName } from '../../shell/routes';
import { makeDocument } from '../makeDocument';
import type { BenchDriver } from './drivers';
import { centreOf, countSaves, fillField, focusField, recordedCount, removePlainTextarea, savesCounted, showPlainTextarea, startRecording, takeSamples } from './inPage';
import { figureLine, figures, KEY_GAP_MS, KEYSTROKES, OPENINGS, printLines, ratioLine, TYPED, type Figures } from './output';
import { dialogOf, longText, mapOf, routeWithNotes } from './typingDocument';

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

type Sample = [stamp: number, listener: number, frame: number];

export interface Keystrokes {
  /** From sending the key to the end of its next frame. */
  readonly fromSend: Figures;
  /** From the event's own time stamp to the end of its next frame. */
  readonly inPage: Figures;
}

export interface Rhythm {
  readonly count?: number;
  /** The pause after the key at `index`. */
  readonly gap?: (index: number) => number;
  /** Waits for each key's frame before the pause, so no key waits behind another (for finding where one key's time goes). */
  readonly oneAtATime?: boolean;
}

/** Types keys into whatever has focus and reads each one's frame. */
export async function typeKeys(driver: BenchDriver, rhythm: Rhythm = {}): Promise<Keystrokes> {
  const { count = KEYSTROKES, gap = () => KEY_GAP_MS, oneAtATime = false } = rhythm;
  await driver.run(startRecording);
  const sent: number[] = [];
  for (let index = 0; index < count; index += 1) {
    sent.push(await driver.pressKey(TYPED[index % TYPED.length] ?? 'a'));
    if (oneAtATime) {
      while (((await driver.run(recordedCount)) as number) <= index) await pause(5);
    }
    await pause(gap(index));
  }
  // Every keystroke's frame, however late, is counted.
  const giveUp = Date.now() + 120_000;
  while (((await driver.run(recordedCount)) as number) < count && Date.now() < giveUp) await pause(50);
  const samples = (await driver.run(takeSamples)) as Sample[];
  return {
    fromSend: figures(samples.map(([, , frame], index) => frame - (sent[index] ?? Number.NaN))),
    inPage: figures(samples.map(([stamp, , frame]) => frame - stamp)),
  };
}

/** Clicks the route's navigation button and answers the time to the end of the next frame. */
export async function switchTo(driver: BenchDriver, route: RouteName): Promise<number> {
  const [x, y] = (await driver.run(centreOf, `.nav-item[data-route="${route}"]`)) as [number, number];
  await driver.run(startRecording);
  const sent = await driver.clickAt(x, y);
  const giveUp = Date.now() + 60_000;
  while (((await driver.run(recordedCount)) as number) < 1 && Date.now() < giveUp) await pause(20);
  const [sample] = (await driver.run(takeSamples)) as Sample[];
  // Let the new page settle (late measurements, idle work) before the next click.
  await pause(300);
  return (sample?.[2] ?? Number.NaN) - sent;
}

interface TypingCase {
  readonly label: string;
  readonly document: () => AppData;
  readonly route: RouteName;
  /** The field typed into. */
  readonly field: string;
  /** Text put into the field first, as a paste. */
  readonly filled?: string;
}

const TYPING_CASES: readonly TypingCase[] = [
  { label: 'Self Map card, 2,000 items', document: () => mapOf(2000), route: 'selfmap', field: '.item-card textarea' },
  { label: 'Self Map card, 10,000 items', document: () => mapOf(10_000), route: 'selfmap', field: '.item-card textarea' },
  { label: 'new note, session with 1,000 notes', document: () => routeWithNotes(1000), route: 'sessions', field: '.session-detail textarea' },
  { label: 'bad input: item of 20,000 characters', document: () => mapOf(2000, 20_000), route: 'selfmap', field: '.item-card textarea' },
  {
    label: 'bad input: a note of 1 MB',
    document: () => routeWithNotes(1000),
    route: 'sessions',
    field: '.session-detail textarea',
    filled: longText(1 << 20),
  },
];

/** Opens the case's page and brings the field into view with the caret at its end. */
export async function openCase(driver: BenchDriver, typing: TypingCase): Promise<void> {
  await driver.openOn(typing.document());
  await driver.goTo(typing.route);
  await pause(300);
  if (typing.filled !== undefined) await driver.run(fillField, typing.field, typing.filled);
  await driver.run(focusField, typing.field);
  await pause(300);
}

/** Types into the plain textarea over the page, then into the case's field. */
export async function typeOnPage(driver: BenchDriver, field: string, rhythm: Rhythm = {}): Promise<{ plain: Keystrokes; field: Keystrokes }> {
  await driver.run(showPlainTextarea);
  const plain = await typeKeys(driver, rhythm);
  await driver.run(removePlainTextarea);
  await driver.run(focusField, field);
  await pause(200);
  return { plain, field: await typeKeys(driver, rhythm) };
}

export async function measureTyping(driver: BenchDriver): Promise<void> {
  const lines = [`${driver.name}: key sent to the end of its next frame, ${String(KEYSTROKES)} keystrokes ${String(KEY_GAP_MS)} ms apart (goal: p95 <= 16 ms and <= 1.5x the plain textarea)`];
  for (const typing of TYPING_CASES) {
    await openCase(driver, typing);
    const measured = await typeOnPage(driver, typing.field);
    lines.push(
      figureLine(`plain textarea on the same page`, measured.plain.fromSend),
      ratioLine(typing.label, measured.field.fromSend, measured.plain.fromSend),
      figureLine(`  the same, from the event's own time stamp`, measured.field.inPage),
    );
  }
  printLines(lines);
}

/**
 * Typing into a Self Map card of a 10 MB document in words with pauses in
 * between, as people type: the pause lets the autosave start, and the next
 * word is typed while it runs.
 */
export async function measureTypingDuringAutosaves(driver: BenchDriver): Promise<void> {
  const wordLength = 6;
  await driver.openOn(makeDocument(10 << 20, new Date('2026-01-01T00:00:00.000Z')));
  await driver.goTo('selfmap');
  await pause(300);
  await driver.run(focusField, '.item-card textarea');
  await driver.run(countSaves);
  // 300 ms after the last key the save starts; the next word follows 0 to 60 ms later.
  const measured = await typeKeys(driver, { gap: (index) => (index % wordLength === wordLength - 1 ? 300 + ((index * 13) % 61) : 60) });
  const saves = (await driver.run(savesCounted)) as number;
  printLines([
    `${driver.name}: typing in words while a 10 MB document autosaves (${String(saves)} saves during ${String(KEYSTROKES)} keystrokes; goal: p95 <= 16 ms)`,
    figureLine('Self Map card, key sent to next frame', measured.fromSend),
  ]);
}

interface SwitchCase {
  readonly label: string;
  readonly document: () => AppData;
  readonly route: RouteName;
}

const SWITCH_CASES: readonly SwitchCase[] = [
  { label: 'to the sessions page, 1,000 notes', document: () => routeWithNotes(1000), route: 'sessions' },
  { label: 'to the Self Map, 10,000 items', document: () => mapOf(10_000), route: 'selfmap' },
  { label: 'to a stored dialog of 100,000 messages', document: () => dialogOf(100_000), route: 'dialogs' },
];

export async function measureSwitching(driver: BenchDriver): Promise<void> {
  const lines = [`${driver.name}: click on the navigation to the end of the next frame, ${String(OPENINGS)} switches each (goal: <= 2x switching to the home page)`];
  for (const switching of SWITCH_CASES) {
    await driver.openOn(switching.document());
    const there: number[] = [];
    const home: number[] = [];
    for (let run = 0; run < OPENINGS; run += 1) {
      there.push(await switchTo(driver, switching.route));
      home.push(await switchTo(driver, 'home'));
    }
    lines.push(figureLine('to the home page', figures(home)), ratioLine(switching.label, figures(there), figures(home)));
  }
  printLines(lines);
}

/** Runs the parts named in NIVRA_TYPING_PARTS (comma-separated), or all of them. */
export async function measureParts(parts: Readonly<Record<string, (driver: BenchDriver) => Promise<void>>>, driver: BenchDriver): Promise<void> {
  const chosen = process.env.NIVRA_TYPING_PARTS?.split(',').filter(Boolean);
  for (const [name, measure] of Object.entries(parts)) {
    if (chosen === undefined || chosen.length === 0 || chosen.includes(name)) await measure(driver);
  }
}
