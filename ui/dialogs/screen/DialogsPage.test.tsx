// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { defaultAppData } from '../../document/defaults';
import { dialog, message, report } from '../../document/testFixtures';
import type { AppData, DocumentUpdate } from '../../document/types';
import { textsFor } from '../../i18n/languages';
import type { ModelTransport } from '../../model/transport';
import { chatTransport } from '../../model/testing/chatTransport';
import { fakePlatform } from '../../platform/fakePlatform';
import { PlatformProvider } from '../../platform/PlatformContext';
import { TextsProvider } from '../../shell/texts';
import { TasksProvider } from '../../tasks/TasksContext';
import { TaskStore } from '../../tasks/taskStore';
import { DialogsPage } from './DialogsPage';
import { LONG_PASTE_LENGTH } from './screenLogic';

afterEach(cleanup);

const en = textsFor('en');
const twoPeople = dialog({
  parsedMessages: [message('msg_1', 'Hello'), { ...message('msg_2', 'Are you there?'), participantId: 'p_ben' }],
  participants: [
    { id: 'p_anna', displayName: 'Anna', anonymizedName: 'Person A' },
    { id: 'p_ben', displayName: 'Ben', anonymizedName: 'Person B' },
  ],
  userParticipantId: 'p_anna',
});
const start: AppData = {
  ...defaultAppData(new Date('2026-03-01T10:00:00.000Z'), 'en'),
  dialogs: [twoPeople],
  dialogReports: [report({ id: 'report_2' }), report()],
};

/** The page with a live document, a task store and the given model transport. */
function renderPage(models?: ModelTransport) {
  const latest: { data: AppData; update: (change: DocumentUpdate) => void } = { data: start, update: () => undefined };
  const platform = fakePlatform(models ? { models } : {});
  function Harness() {
    const [data, setData] = useState(start);
    const update = (change: DocumentUpdate) => { setData((current) => (latest.data = change(current))); };
    latest.update = update;
    const [tasks] = useState(() => new TaskStore(update));
    return (
      <PlatformProvider platform={platform}>
        <TasksProvider store={tasks}>
          <TextsProvider texts={en}>
            <DialogsPage data={data} update={update} navigate={() => undefined} route={{ name: 'dialogs' }} />
          </TextsProvider>
        </TasksProvider>
      </PlatformProvider>
    );
  }
  render(<Harness />);
  return latest;
}

function citedNames(): string[] {
  return screen.getAllByRole('listitem').filter((item) => item.dataset.messageId !== undefined).map((item) => item.querySelector('summary strong')?.textContent ?? '');
}

describe('the Dialog Mirror page', () => {
  it('switches the names of every shown report at once with the setting', () => {
    const page = renderPage();
    expect(document.querySelectorAll('.report-card')).toHaveLength(2);
    expect(new Set(citedNames())).toEqual(new Set(['Person A', 'Person B']));
    act(() => { page.update((data) => ({ ...data, settings: { ...data.settings, anonymizeDialogNames: false } })); });
    expect(new Set(citedNames())).toEqual(new Set(['Anna', 'Ben']));
    expect(page.data.dialogs[0]).toBe(twoPeople);
    // Role queries walk the whole page, rhythm picture included: seconds on a busy machine.
  }, 20_000);

  it('stores nothing from an analysis whose dialog was deleted while it ran', async () => {
    let answer: (text: string) => void = () => undefined;
    const models = chatTransport((_endpoint, _model, _messages, options) => new Promise((resolve, reject) => {
      answer = resolve;
      options.signal?.addEventListener('abort', () => { reject(options.signal?.reason as Error); });
    }));
    const page = renderPage(models);
    act(() => { page.update((data) => ({ ...data, settings: { ...data.settings, provider: 'ollama' } })); });
    fireEvent.click(screen.getByText(en.dialogs.openPreview));
    fireEvent.click(screen.getByText(en.dialogs.analyze));
    expect(await screen.findByText(en.dialogs.analyzing)).toBeTruthy();
    fireEvent.click(screen.getByText(en.common.delete));
    await act(async () => { answer('{}'); await Promise.resolve(); });
    expect(page.data.dialogs).toEqual([]);
    expect(page.data.dialogReports).toEqual([]);
    expect(screen.getByText(en.dialogs.emptyTitle)).toBeTruthy();
  });

  it('stops an analysis when asked, says how far it had come, and stores nothing', async () => {
    const answers: ((text: string) => void)[] = [];
    const signals: AbortSignal[] = [];
    const models = chatTransport((_endpoint, _model, _messages, options) => new Promise((resolve, reject) => {
      answers.push(resolve);
      if (options.signal) signals.push(options.signal);
      options.signal?.addEventListener('abort', () => { reject(options.signal?.reason as Error); });
    }));
    const page = renderPage(models);
    const long = dialog({
      ...twoPeople,
      parsedMessages: Array.from({ length: 121 }, (_, index) => ({ ...message(`msg_${String(index + 1)}`, `Line ${String(index + 1)}`), participantId: index % 2 === 0 ? 'p_anna' : 'p_ben' })),
    });
    act(() => { page.update((data) => ({ ...data, dialogs: [long], dialogReports: [], settings: { ...data.settings, provider: 'ollama' } })); });
    fireEvent.click(screen.getByText(en.dialogs.openPreview));
    fireEvent.click(screen.getByText(en.dialogs.analyze));
    expect(await screen.findByText(en.dialogs.analyzingPart({ part: 1, total: 2 }))).toBeTruthy();
    await act(async () => { answers[0]?.('{}'); await Promise.resolve(); });
    expect(await screen.findByText(en.dialogs.analyzingPart({ part: 2, total: 2 }))).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: en.common.stop }));
    expect(await screen.findByText('Stopped after part 1 of 2. Nothing was saved.')).toBeTruthy();
    expect(signals.at(-1)?.aborted).toBe(true);
    expect(screen.queryByRole('button', { name: en.common.stop })).toBeNull();
    expect(screen.getByText<HTMLButtonElement>(en.dialogs.analyze).disabled).toBe(false);
    expect(page.data.dialogReports).toEqual([]);
  });

  it('shows a pasted text too long to lay out by its size, parses all of it, and clears back to the field', () => {
    renderPage();
    const lines = Array.from({ length: 2_000 }, (_, index) => `${index % 2 === 0 ? 'Anna' : 'Ben'}: message number ${String(index + 1)} with some words`);
    const text = lines.join('\n');
    expect(text.length).toBeGreaterThan(LONG_PASTE_LENGTH);
    const field = screen.getByRole<HTMLTextAreaElement>('textbox', { name: en.dialogs.pasteLabel });
    fireEvent.paste(field, { clipboardData: { getData: () => text } });

    expect(screen.queryByRole('textbox', { name: en.dialogs.pasteLabel })).toBeNull();
    expect(screen.getByText(en.dialogs.longPaste({ lines: '2,000', characters: text.length.toLocaleString('en') }))).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: en.dialogs.clearPaste }));

    fireEvent.click(screen.getByText(en.dialogs.parse));
    expect(document.querySelector('.preview-stats')?.textContent).toContain(en.dialogs.stats({ messages: 2_000, participants: 2 }));

    fireEvent.click(screen.getByRole('button', { name: en.dialogs.clearPaste }));
    const cleared = screen.getByRole<HTMLTextAreaElement>('textbox', { name: en.dialogs.pasteLabel });
    expect(cleared.value).toBe('');
    expect(document.activeElement).toBe(cleared);

    // A short paste stays in the field as the browser puts it there.
    fireEvent.paste(cleared, { clipboardData: { getData: () => 'Anna: hi' } });
    expect(screen.getByRole('textbox', { name: en.dialogs.pasteLabel })).toBe(cleared);
  }, 20_000);
});
