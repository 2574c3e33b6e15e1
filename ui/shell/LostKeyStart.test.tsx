// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { textsFor } from '../i18n/languages';
import { fakePlatform } from '../platform/fakePlatform';
import type { DataKeyAccess } from '../platform/platform';
import { PlatformProvider } from '../platform/PlatformContext';
import { recoveryCodeOf } from '../platform/recoveryCode';
import type { DataKeyState } from '../platform/host';
import { LoadErrorScreen } from './StartScreens';
import { TextsProvider } from './texts';

const t = textsFor('en').recovery;
const folder = '/home/someone/.local/share/app.nivra';
const rightKey = Uint8Array.from({ length: 32 }, (_, index) => index * 5);
const otherKey = Uint8Array.from({ length: 32 }, (_, index) => 255 - index);

function fakeKey(state: DataKeyState | Error) {
  const recovered: string[] = [];
  const dataKey: DataKeyAccess & { recovered: string[]; moved: number } = {
    recovered,
    moved: 0,
    state: () => (state instanceof Error ? Promise.reject(state) : Promise.resolve({ state, folder })),
    recoveryCode: () => Promise.resolve(recoveryCodeOf(rightKey)),
    recover: (key) => {
      recovered.push(recoveryCodeOf(key));
      return Promise.resolve(recoveryCodeOf(key) === recoveryCodeOf(rightKey));
    },
    moveAside: () => {
      dataKey.moved += 1;
      return Promise.resolve(`${folder}/nivra-data.unreadable-20261214T014829Z.bin`);
    },
  };
  return dataKey;
}

function renderStart(state: DataKeyState | Error, confirm = vi.fn<(question: string) => boolean>(() => true)) {
  const dataKey = fakeKey(state);
  const reload = vi.fn();
  const view = render(
    <PlatformProvider platform={fakePlatform({ mode: 'desktop', dataKey, confirm })}>
      <TextsProvider texts={textsFor('en')}>
        <LoadErrorScreen message="The encryption key … is missing" reload={reload} />
      </TextsProvider>
    </PlatformProvider>,
  );
  return { view, dataKey, reload, confirm };
}

const offered = () => document.querySelector('main')?.getAttribute('data-recovery');

function typeAndOpen(code: string) {
  fireEvent.change(screen.getByLabelText(t.codeLabel), { target: { value: code } });
  fireEvent.click(screen.getByRole('button', { name: t.open }));
}

afterEach(cleanup);

describe('the lost-key start', () => {
  it.each([
    ['the key opens the file (some other failure)', 'opens' as const],
    ['no data file', 'no_file' as const],
    ['a locked keyring', new Error('Could not read the encryption key from the keychain: the keyring is locked')],
  ])('offers nothing for %s: the load error stays as it was', async (_, state) => {
    renderStart(state);
    await waitFor(() => {
      expect(offered()).toBe('none');
    });
    expect(screen.queryByText(t.title)).toBeNull();
    expect(screen.getByRole('alert').textContent).toContain('is missing');
  });

  it('tells a typo at once, without asking the host, and opens with the right code', async () => {
    const { dataKey, reload } = renderStart('missing');
    await screen.findByText(t.title);
    const code = recoveryCodeOf(rightKey);
    const typo = `${code.slice(0, 10)}${code[10] === 'Z' ? 'Y' : 'Z'}${code.slice(11)}`;
    const cases = [
      ['', t.empty],
      ['ABCD-EFGH', t.length({ count: 8 })],
      [`${code}-0000`, t.length({ count: 60 })],
      [code.replace(/^./u, 'U'), t.alphabet({ characters: 'U' })],
      [typo, t.check],
    ] as const;
    for (const [typed, message] of cases) {
      typeAndOpen(typed);
      expect(screen.getByRole('status').textContent, typed).toBe(message);
    }
    expect(dataKey.recovered).toEqual([]);

    typeAndOpen(recoveryCodeOf(otherKey));
    expect(await screen.findByText(t.wrongCode)).toBeTruthy();
    expect(reload).not.toHaveBeenCalled();

    typeAndOpen(code.toLowerCase().replaceAll('-', ' '));
    await waitFor(() => {
      expect(reload).toHaveBeenCalledTimes(1);
    });
    expect(dataKey.recovered).toEqual([recoveryCodeOf(otherKey), code]);
    expect(screen.getByLabelText<HTMLInputElement>(t.codeLabel).value).toBe('');
  });

  it('starts over only after a confirmation that names the folder', async () => {
    const confirm = vi.fn<(question: string) => boolean>(() => false);
    const { dataKey, reload } = renderStart('mismatch', confirm);
    const button = await screen.findByRole('button', { name: t.startOver });
    await act(async () => {
      fireEvent.click(button);
      await Promise.resolve();
    });
    expect(confirm).toHaveBeenCalledWith(t.startOverConfirm({ folder }));
    expect(confirm.mock.calls[0]?.[0]).toContain(folder);
    expect(dataKey.moved).toBe(0);

    confirm.mockReturnValue(true);
    fireEvent.click(button);
    await waitFor(() => {
      expect(reload).toHaveBeenCalledTimes(1);
    });
    expect(dataKey.moved).toBe(1);
  });
});
