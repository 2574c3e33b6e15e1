import { describe, expect, it } from 'vitest';
import { defaultSettings } from '../../document/defaults';
import { dialog } from '../../document/testFixtures';
import { textsFor } from '../../i18n/languages';
import { fileTextProblem, redactionLine, statsLine, storageNote, titleFromFileName, toggleFocus, viewAfterAnalysis, withLocalisedNames, withUserParticipant } from './screenLogic';

const en = textsFor('en');

describe('Dialog Mirror screen logic', () => {
  it.each([
    ['result.json', 'result'],
    ['chat.backup.txt', 'chat.backup'],
    ['chat', 'chat'],
    ['...', '...'],
    ['chat.', 'chat.'],
    ['.txt', ''],
  ])('titles the file %j as %j', (name, title) => {
    expect(titleFromFileName(name)).toBe(title);
  });

  it('names participants by position with Latin letters, the 27th as A again', () => {
    const many = dialog({ participants: Array.from({ length: 27 }, (_, index) => ({ id: `p_${index}`, displayName: `N${index}`, anonymizedName: '' })) });
    const named = withLocalisedNames(many, textsFor('ru')).participants.map((participant) => participant.anonymizedName);
    expect([named[0], named[25], named[26]]).toEqual(['Человек A', 'Человек Z', 'Человек A']);
  });

  it('marks the chosen participant and unmarks the others; the empty choice marks none', () => {
    const two = dialog({ participants: [{ id: 'p_a', displayName: 'A', anonymizedName: 'Person A' }, { id: 'p_b', displayName: 'B', anonymizedName: 'Person B' }] });
    expect(withUserParticipant(two, 'p_b').participants.map((p) => p.isUser)).toEqual([false, true]);
    expect(withUserParticipant(two, '')).toMatchObject({ userParticipantId: '', participants: [{ isUser: false }, { isUser: false }] });
  });

  it('toggles focus keys, appending new ones at the end', () => {
    expect(toggleFocus(['repeated_patterns', 'conflict'], 'conflict')).toEqual(['repeated_patterns']);
    expect(toggleFocus(['conflict'], 'repair')).toEqual(['conflict', 'repair']);
  });

  it.each([
    [{ phone: 2, email: 1 }, 'Replaced before saving: 2 phone numbers, 1 email.'],
    [{}, 'No contact details or addresses were found to replace.'],
    [undefined, undefined],
  ])('describes the redaction counts %j', (counts, line) => {
    expect(redactionLine(dialog(counts === undefined ? {} : { redactionCounts: counts }), en)).toBe(line);
  });

  it('writes the stats line of a live and of a purged dialog, with its reports', () => {
    expect(statsLine(dialog(), 0, en)).toBe('2 messages · 1 participant');
    const purged = dialog({ parsedMessages: [], messagesPurgedAt: '2026-02-03T10:00:00.000Z' });
    expect(statsLine(purged, 2, en)).toBe('1 participant · messages removed 03/02/2026 (retention) · reports kept · 2 reports');
  });

  it('joins the storage note from the privacy settings', () => {
    expect(storageNote({ ...defaultSettings('en'), deleteRawDialogsAfterAnalysis: false, redactDialogs: false, dialogRetentionDays: 0 }, en)).toBe(
      'The original pasted text and the parsed messages are stored locally on this device. Messages are kept until you delete the dialog. You can change this in Privacy settings.',
    );
  });

  it.each([
    ['', en.dialogs.fileEmpty],
    [' \n ', en.dialogs.fileEmpty],
    ['PNG\u0000\u0000IHDR', en.dialogs.fileNotText],
    ['\uFFFD'.repeat(20), en.dialogs.fileNotText],
    ['Anna: hi\nBen: hello', undefined],
  ])('judges the file text %j', (text, problem) => {
    expect(fileTextProblem(text, en)).toBe(problem);
  });

  it('shows the finished report unless the user moved on to another preview', () => {
    expect(viewAfterAnalysis({ preview: dialog() }, 'dialog_1', 'report_1')).toEqual({ selectedDialogId: 'dialog_1', selectedReportId: 'report_1' });
    const elsewhere = { preview: dialog({ id: 'dialog_2' }) };
    expect(viewAfterAnalysis(elsewhere, 'dialog_1', 'report_1')).toBe(elsewhere);
  });
});
