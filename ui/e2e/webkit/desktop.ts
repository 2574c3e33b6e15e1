// The window's own dialogs as a user meets them on the X display: found with
// xdotool/xprop, answered with real key presses.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { eventually } from '../eventually';

function run(program: string, ...args: string[]): string {
  return execFileSync(program, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
}

function visibleNivraWindows(): string[] {
  try {
    return run('xdotool', 'search', '--onlyvisible', '--name', '^Nivra$').trim().split('\n').filter(Boolean);
  } catch {
    return []; // xdotool fails when nothing matches
  }
}

/** A dialog window of Nivra: what the window manager is told about it. */
export interface DialogWindow { id: string; transientFor: string; modal: boolean }

/** The visible dialog that is transient for another Nivra window, or null. */
export function openDialog(): DialogWindow | null {
  for (const id of visibleNivraWindows()) {
    let properties: string;
    try {
      properties = run('xprop', '-id', id, 'WM_TRANSIENT_FOR', '_NET_WM_STATE');
    } catch {
      continue; // closed in the meantime
    }
    const owner = /WM_TRANSIENT_FOR\(WINDOW\): window id # (0x[0-9a-f]+)/.exec(properties);
    if (owner?.[1]) return { id, transientFor: String(Number.parseInt(owner[1], 16)), modal: properties.includes('_NET_WM_STATE_MODAL') };
  }
  return null;
}

/** The main window: the visible Nivra window that is nobody's dialog. */
export function mainWindow(): string | undefined {
  const dialog = openDialog();
  return visibleNivraWindows().find((id) => id !== dialog?.id);
}

export async function waitForDialog(timeoutMs = 10_000): Promise<DialogWindow> {
  return eventually(openDialog, 'a dialog to open over the window', { timeoutMs, everyMs: 100 });
}

export async function waitForNoDialog(timeoutMs = 10_000): Promise<void> {
  await eventually(() => !openDialog(), 'the dialog to close', { timeoutMs, everyMs: 100 });
}

/** Focuses the window (a dialog, or the main window) and presses keys (xdotool names: Return, Escape, ctrl+a). */
export function pressKeys(window: { readonly id: string }, ...keys: string[]): void {
  run('xdotool', 'windowfocus', '--sync', window.id);
  run('xdotool', 'key', '--delay', '50', ...keys);
}

/**
 * Gives the input focus back to a window after a dialog over it closed, as a
 * desktop's window manager does; the bare test display has none, and without
 * it the focus stays wherever the pointer happens to be.
 */
export function focusWindow(window: { readonly id: string }): void {
  run('xdotool', 'windowfocus', '--sync', window.id);
}

/** A real pointer click at a point of the window, in its own pixels (the page fills the window). */
export function clickInWindow(window: string, x: number, y: number): void {
  run('xdotool', 'mousemove', '--window', window, String(Math.round(x)), String(Math.round(y)), 'click', '1');
}

/** Focuses the dialog and types text into its focused field. */
export function typeText(dialog: DialogWindow, text: string): void {
  run('xdotool', 'windowfocus', '--sync', dialog.id);
  run('xdotool', 'type', '--delay', '5', text);
}

/** The whole X screen as a PNG under artifacts/screenshots (dialogs included), for a person to look at. */
export function screenshotScreen(name: string): string {
  const folder = resolve(import.meta.dirname, '../../../artifacts/screenshots');
  mkdirSync(folder, { recursive: true });
  const file = join(folder, `${name}.png`);
  run('import', '-window', 'root', file);
  return file;
}
