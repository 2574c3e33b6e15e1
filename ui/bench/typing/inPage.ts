// Scripts the typing benchmark runs inside the page, in Chromium and in the
// desktop window alike, as plain text for `evaluate` and WebDriver.

/**
 * Starts recording: for every key press (or click) the time from its dispatch
 * to the end of the next frame (a rendering step, then a task after it). The
 * dispatch time is read in the first listener, because WebKit stamps events
 * sent through WebDriver on another clock than \`performance.now()\`.
 */
export const startRecording = `
  const latencies = [];
  window.__benchLatencies = latencies;
  const record = (event) => {
    const start = performance.now();
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => latencies.push(performance.now() - start);
      channel.port2.postMessage(null);
    });
  };
  window.__benchStop?.();
  document.addEventListener('keydown', record, true);
  document.addEventListener('click', record, true);
  window.__benchStop = () => {
    document.removeEventListener('keydown', record, true);
    document.removeEventListener('click', record, true);
  };
`;

/** How many latencies are recorded so far. */
export const recordedCount = `return (window.__benchLatencies ?? []).length;`;

/** Stops recording and hands back the latencies in milliseconds. */
export const takeLatencies = `
  window.__benchStop?.();
  return window.__benchLatencies ?? [];
`;

/** Hides the app and puts one plain textarea on the otherwise empty page, focused. */
export const showPlainTextarea = `
  document.getElementById('root').style.display = 'none';
  const plain = document.createElement('textarea');
  plain.id = 'bench-plain';
  plain.rows = 3;
  document.body.append(plain);
  plain.focus();
`;

export const removePlainTextarea = `
  document.getElementById('bench-plain')?.remove();
  document.getElementById('root').style.display = '';
`;

export interface Figures {
  readonly median: number;
  readonly p95: number;
  readonly count: number;
}

export function figures(samples: readonly number[]): Figures {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (fraction: number) => sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))] ?? Number.NaN;
  return { median: at(0.5), p95: at(0.95), count: sorted.length };
}

export function report(where: string, plain: Figures, card: Figures): string[] {
  const ms = (value: number) => `${value.toFixed(1)} ms`;
  return [
    `${where}: key event to next frame, ${String(card.count)} keystrokes each`,
    `  plain textarea, empty page:      median ${ms(plain.median)}, p95 ${ms(plain.p95)}`,
    `  Self Map card, 2,000 items:      median ${ms(card.median)}, p95 ${ms(card.p95)}`,
    `  ratio card / plain:              median ${(card.median / plain.median).toFixed(2)}x, p95 ${(card.p95 / plain.p95).toFixed(2)}x` +
      ' (goal: p95 <= 16 ms and <= 2x)',
  ];
}
