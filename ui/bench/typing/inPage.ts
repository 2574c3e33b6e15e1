// Scripts the typing benchmark runs inside the page, in Chromium and in the
// desktop window alike: plain function bodies (arguments in `arguments`), as
// WebDriver's execute takes them.

/**
 * Starts recording: for every key press (or click) the wall-clock times of
 * the event's own stamp, of its first listener, and of the end of the next
 * frame (a rendering step, then a task after it). Wall-clock times compare
 * with the benchmark's own clock, so the time from sending a key to its frame
 * includes any wait before the page got the event (a busy main loop).
 */
export const startRecording = `
  const samples = [];
  window.__benchSamples = samples;
  const wall = (at) => performance.timeOrigin + at;
  const record = (event) => {
    const listener = wall(performance.now());
    const stamp = wall(event.timeStamp);
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => samples.push([stamp, listener, wall(performance.now())]);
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

/** How many events are recorded so far. */
export const recordedCount = `return (window.__benchSamples ?? []).length;`;

/** Stops recording and hands back [stamp, listener, frame] per event, wall-clock milliseconds. */
export const takeSamples = `
  window.__benchStop?.();
  return window.__benchSamples ?? [];
`;

/**
 * A plain textarea over the page that is shown, outside the app, focused: the
 * baseline for typing on the same page.
 */
export const showPlainTextarea = `
  const plain = document.createElement('textarea');
  plain.id = 'bench-plain';
  plain.rows = 3;
  plain.style.cssText = 'position: fixed; top: 12px; right: 12px; width: 320px; z-index: 10';
  document.body.append(plain);
  plain.focus();
`;

export const removePlainTextarea = `document.getElementById('bench-plain')?.remove();`;

/**
 * Puts a long text into a form field as a paste would (the value, then an
 * input event, which React reads), and the caret at its end.
 */
export const fillField = `
  const [css, text] = arguments;
  const field = document.querySelector(css);
  const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), 'value').set;
  setter.call(field, text);
  field.dispatchEvent(new Event('input', { bubbles: true }));
  field.focus();
  field.setSelectionRange(field.value.length, field.value.length);
`;

/** Focuses a field, caret at the end, scrolled to the middle of the window. */
export const focusField = `
  const field = document.querySelector(arguments[0]);
  field.scrollIntoView({ block: 'center' });
  field.focus();
  field.setSelectionRange(field.value.length, field.value.length);
`;

/** Counts the keeper's saves from now on (automation runs only expose the keeper). */
export const countSaves = `
  const keeper = window.__nivraKeeper;
  window.__benchSaves = 0;
  if (keeper.__benchSave === undefined) {
    keeper.__benchSave = keeper.save;
    keeper.save = (data) => { window.__benchSaves += 1; return keeper.__benchSave(data); };
  }
`;

export const savesCounted = `return window.__benchSaves ?? 0;`;

/** The centre of an element in the window's coordinates. */
export const centreOf = `
  const rect = document.querySelector(arguments[0]).getBoundingClientRect();
  return [Math.round(rect.left + rect.width / 2), Math.round(rect.top + rect.height / 2)];
`;
