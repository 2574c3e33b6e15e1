// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { textsFor } from '../i18n/languages';
import { fakePlatform, type FakePlatform } from '../platform/fakePlatform';
import type { DataKeyAccess } from '../platform/platform';
import { PlatformProvider } from '../platform/PlatformContext';
import { readRecoveryCode, recoveryCodeOf } from '../platform/recoveryCode';
import { TextsProvider } from '../shell/texts';
import { RecoveryCodeCard } from './RecoveryCodeCard';

const ru = textsFor('ru');
const t = ru.recovery;
const key = Uint8Array.from({ length: 32 }, (_, index) => 3 * index + 1);
const code = recoveryCodeOf(key);

function dataKey(recoveryCode: () => Promise<string>): DataKeyAccess {
  const never = () => Promise.reject(new Error('not in this test'));
  return { state: never, recoveryCode, recover: never, moveAside: never };
}

function renderCard(platform: FakePlatform) {
  return render(
    <PlatformProvider platform={platform}>
      <TextsProvider texts={ru}>
        <RecoveryCodeCard />
      </TextsProvider>
    </PlatformProvider>,
  );
}

afterEach(cleanup);

describe('the recovery code card', () => {
  it('says that browser mode has no key, and offers nothing to show', () => {
    renderCard(fakePlatform({ mode: 'browser' }));
    expect(screen.getByText(t.browserNoKey)).toBeTruthy();
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('asks first, shows the code only after OK, and drops it on Hide', async () => {
    const confirm = vi.fn<(question: string) => boolean>(() => false);
    const recoveryCode = vi.fn(() => Promise.resolve(code));
    const printed = vi.fn();
    const platform = fakePlatform({ mode: 'desktop', confirm, print: printed, dataKey: dataKey(recoveryCode) });
    renderCard(platform);
    fireEvent.click(screen.getByRole('button', { name: t.show }));
    await vi.waitFor(() => {
      expect(confirm).toHaveBeenCalledWith(t.showConfirm);
    });
    expect(recoveryCode).not.toHaveBeenCalled();

    confirm.mockReturnValue(true);
    fireEvent.click(screen.getByRole('button', { name: t.show }));
    const shown = await screen.findByRole('group', { name: t.codeAria });
    expect(shown.textContent).toBe(code.replaceAll('-', ''));
    expect(readRecoveryCode(shown.textContent)).toEqual({ ok: true, key });

    // The printed sheet: the code with what it opens and how to use it.
    const sheet = document.querySelector('.recovery-sheet');
    expect(sheet?.textContent).toContain(t.sheetTitle);
    expect(sheet?.textContent).toContain(code.replaceAll('-', ''));
    expect(sheet?.textContent).toContain(t.sheetText);
    fireEvent.click(screen.getByRole('button', { name: t.print }));
    expect(printed).toHaveBeenCalledOnce();

    fireEvent.click(screen.getByRole('button', { name: t.saveFile }));
    expect(platform.offered).toHaveLength(1);
    const [file] = platform.offered;
    expect(file?.fileName).toBe(t.fileName);
    expect(file?.mimeType).toBe('text/plain');
    expect(file?.text).toContain(code);
    expect(file?.text).toContain(t.sheetText);

    fireEvent.click(screen.getByRole('button', { name: t.hide }));
    expect(document.body.textContent).not.toContain(code.slice(0, 4) + code.slice(5, 9));
    expect(screen.getByRole('button', { name: t.show })).toBeTruthy();
  });

  it('says why the code could not be shown', async () => {
    const platform = fakePlatform({
      mode: 'desktop',
      dataKey: dataKey(() => Promise.reject(new Error('Could not read the encryption key from the keychain: the keyring is locked'))),
    });
    renderCard(platform);
    fireEvent.click(screen.getByRole('button', { name: t.show }));
    expect(await screen.findByText(t.failed({ message: 'Could not read the encryption key from the keychain: the keyring is locked' }))).toBeTruthy();
  });
});
