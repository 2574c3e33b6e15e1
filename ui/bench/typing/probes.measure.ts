// Where a keystroke's time goes: the typing of the benchmark with one suspect
// switched off at a time, against the same typing with everything on, in the
// same run. In the page: React and the keeper (the app never sees the input),
// laying out cards out of view (content-visibility off), painting (the app
// transparent), the other cards in the accessibility tree (hidden from it),
// the autosave (typed in words, so saves run, with and without saving). In
// the window also: no accessibility bus (NO_AT_BRIDGE=1), no compositing
// (WEBKIT_DISABLE_COMPOSITING_MODE=1), painting on the CPU instead of the
// GL device (WEBKIT_SKIA_ENABLE_CPU_RENDERING=1). Run by
// `NIVRA_TYPING_PROBES=1 bench/selfmap-typing.sh`; prints figures only.
import { afterAll, it } from 'vitest';
import type { AppData } from '../../document/types';
import type { RouteName } from '../../shell/routes';
import { openCase, typeKeys, typeOnPage, type Rhythm } from './cases';
import { ChromiumDriver, WindowDriver, type BenchDriver } from './drivers';
import { fillField, focusField, removePlainTextarea, showPlainTextarea } from './inPage';
import { figureLine, printLines, ratioLine } from './output';
import { longText, mapOf, routeWithNotes } from './typingDocument';

interface ProbeCase {
  readonly label: string;
  readonly document: () => AppData;
  readonly route: RouteName;
  readonly field: string;
}

const CASES: readonly ProbeCase[] = [
  { label: 'Self Map, 2,000 items', document: () => mapOf(2000), route: 'selfmap', field: '.item-card textarea' },
  { label: 'Self Map, 10,000 items', document: () => mapOf(10_000), route: 'selfmap', field: '.item-card textarea' },
  { label: 'sessions, 1,000 notes', document: () => routeWithNotes(1000), route: 'sessions', field: '.session-detail textarea' },
];

/** Switches one thing off in the page; the page is opened afresh after each probe. */
const IN_PAGE_PROBES: readonly [label: string, script: string][] = [
  [
    'React and the keeper off',
    // The app's handler sits on its root; stopped on the window first, the input never reaches it.
    `window.addEventListener('input', (event) => event.stopImmediatePropagation(), true);`,
  ],
  [
    'content-visibility off',
    `const style = document.createElement('style');
     style.textContent = '* { content-visibility: visible !important; }';
     document.head.append(style);`,
  ],
  ['painting off (app transparent)', `document.getElementById('root').style.opacity = '0';`],
  [
    'other cards hidden from accessibility',
    `const field = document.activeElement;
     for (const card of document.querySelectorAll('.item-card, .note-card')) {
       if (!card.contains(field)) card.setAttribute('aria-hidden', 'true');
     }`,
  ],
];

/** Each key's own time, without waiting behind the keys before it. */
const ONE_AT_A_TIME: Rhythm = { oneAtATime: true, count: Number(process.env.NIVRA_BENCH_KEYSTROKES ?? '40') };

async function probeCase(driver: BenchDriver, probe: ProbeCase, inPage: boolean): Promise<string[]> {
  await openCase(driver, probe);
  const base = await typeOnPage(driver, probe.field, ONE_AT_A_TIME);
  const lines = [
    `  ${probe.label}`,
    figureLine('  plain textarea on the same page', base.plain.fromSend),
    ratioLine('  card, everything on', base.field.fromSend, base.plain.fromSend),
  ];
  if (!inPage) return lines;
  for (const [label, script] of IN_PAGE_PROBES) {
    await openCase(driver, probe);
    await driver.run(script);
    await driver.run(focusField, probe.field);
    lines.push(ratioLine(`  ${label}`, (await typeKeys(driver, ONE_AT_A_TIME)).fromSend, base.field.fromSend));
  }
  return lines;
}

/** Words with pauses long enough for the autosave to start; with saving, then with saves answered at once. */
async function probeSaves(driver: BenchDriver): Promise<string[]> {
  const rhythm: Rhythm = { ...ONE_AT_A_TIME, gap: (index) => (index % 6 === 5 ? 300 + ((index * 13) % 61) : 60) };
  const probe = CASES[0];
  if (probe === undefined) return [];
  await openCase(driver, probe);
  const saving = await typeKeys(driver, rhythm);
  await openCase(driver, probe);
  await driver.run('window.__nivraKeeper.save = () => Promise.resolve();');
  await driver.run(focusField, probe.field);
  const notSaving = await typeKeys(driver, rhythm);
  return [
    `  ${probe.label}, typed in words so autosaves run`,
    figureLine('  saving', saving.fromSend),
    ratioLine('  saves off', notSaving.fromSend, saving.fromSend),
  ];
}

/**
 * The long texts of the bad-input cases, typed at their end in the app's
 * field and in a plain textarea holding the same text: the engine's own cost
 * of editing so much text, against what the app adds.
 */
async function probeLongTexts(driver: BenchDriver): Promise<string[]> {
  const lines: string[] = [];
  for (const [label, document, route, field, length] of [
    ['note of 1 MB', () => routeWithNotes(1000), 'sessions', '.session-detail textarea', 1 << 20],
    ['Self Map item of 20,000 characters', () => mapOf(2000, 20_000), 'selfmap', '.item-card textarea', 20_000],
  ] as const) {
    const text = longText(length);
    await openCase(driver, { label, document, route, field, ...(route === 'sessions' ? { filled: text } : {}) });
    const inApp = await typeKeys(driver, ONE_AT_A_TIME);
    await driver.run(showPlainTextarea);
    await driver.run(fillField, '#bench-plain', text);
    const plain = await typeKeys(driver, ONE_AT_A_TIME);
    await driver.run(removePlainTextarea);
    lines.push(`  ${label}`, figureLine('  plain textarea holding the same text', plain.fromSend), ratioLine('  the app\'s field', inApp.fromSend, plain.fromSend));
  }
  return lines;
}

const drivers: BenchDriver[] = [];
afterAll(async () => {
  for (const driver of drivers.splice(0)) await driver.close();
});

async function probeAll(driver: BenchDriver, title: string, inPage: boolean): Promise<void> {
  drivers.push(driver);
  const lines = [`${title}: key sent to the end of its next frame, each key after the last one's frame; ratios against "everything on" above them`];
  for (const probe of CASES) lines.push(...(await probeCase(driver, probe, inPage)));
  if (inPage) lines.push(...(await probeSaves(driver)), ...(await probeLongTexts(driver)));
  printLines(lines);
  await driver.close();
  drivers.pop();
}

it('probes Chromium', async () => {
  await probeAll(await ChromiumDriver.start(), 'Chromium', true);
});

it('probes the window', async () => {
  await probeAll(await WindowDriver.start(), 'Desktop window, accessibility bus up', true);
  await probeAll(await WindowDriver.start({ NO_AT_BRIDGE: '1' }), 'Desktop window, no accessibility bus (NO_AT_BRIDGE=1)', false);
  await probeAll(
    await WindowDriver.start({ WEBKIT_DISABLE_COMPOSITING_MODE: '1' }),
    'Desktop window, compositing off (WEBKIT_DISABLE_COMPOSITING_MODE=1)',
    false,
  );
  // Without a GPU, WebKit's painting on the GL device keeps the software GL's
  // shader compiler busy; painting on the CPU leaves GL to the compositor.
  await probeAll(
    await WindowDriver.start({ WEBKIT_SKIA_ENABLE_CPU_RENDERING: '1' }),
    'Desktop window, painting on the CPU (WEBKIT_SKIA_ENABLE_CPU_RENDERING=1)',
    false,
  );
});
