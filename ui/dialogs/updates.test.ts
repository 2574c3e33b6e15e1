import { describe, it } from 'vitest';
import { defaultAppData } from '../document/defaults';
import { FIXED_NOW, checkUpdate, dialog, report, type UpdateCase } from '../document/testFixtures';
import type { AppData, SelfMapItem } from '../document/types';
import { deleteDialog, deleteReport, saveAnalysis, saveDialog, saveReport, storeFinishedAnalysis } from './updates';

const fromReport: SelfMapItem = {
  id: 'self_1', category: 'pattern', text: 'Waiting', sourceReportId: 'report_1', userEdited: false, createdAt: 'a', updatedAt: 'a',
};
const first = dialog();
const second = dialog({ id: 'dialog_2', title: 'Other' });
const stored: AppData = {
  ...defaultAppData(FIXED_NOW, 'en'),
  selfMap: { items: [fromReport], updatedAt: 'a' },
  dialogs: [second, first],
  dialogReports: [report({ id: 'report_2', dialogImportId: 'dialog_2' }), report(), report({ id: 'report_3' })],
};
const [report2, report1, report3] = stored.dialogReports as [never, never, never];
const firstWithoutRaw = Object.fromEntries(Object.entries(first).filter(([key]) => key !== 'rawText')) as typeof first;

describe('Dialog Mirror updates', () => {
  it.each<UpdateCase>([
    ['stores a new dialog in front', stored, (data) => saveDialog(data, dialog({ id: 'dialog_3' })), { dialogs: [dialog({ id: 'dialog_3' }), second, first] }],
    [
      'moves a re-saved dialog to the front in its new form',
      stored,
      (data) => saveDialog(data, { ...first, userParticipantId: 'p_anna' }),
      { dialogs: [{ ...first, userParticipantId: 'p_anna' }, second] },
    ],
    ['changes nothing when the dialog is already in front as it is', stored, (data) => saveDialog(data, second), 'unchanged'],
    ['stores a new report in front', stored, (data) => saveReport(data, report({ id: 'report_4' })), { dialogReports: [report({ id: 'report_4' }), report2, report1, report3] }],
    [
      'stores an analysed dialog without its raw text, and its report, in one update',
      stored,
      (data) => saveAnalysis(data, { ...first, deleteRawAfterAnalysis: true }, report({ id: 'report_4' })),
      { dialogs: [{ ...firstWithoutRaw, deleteRawAfterAnalysis: true }, second], dialogReports: [report({ id: 'report_4' }), report2, report1, report3] },
    ],
    [
      'keeps the raw text of an analysed dialog imported to keep it',
      stored,
      (data) => saveAnalysis(data, first, report({ id: 'report_4' })),
      { dialogs: [first, second], dialogReports: [report({ id: 'report_4' }), report2, report1, report3] },
    ],
    [
      'deletes a dialog with all its reports and leaves the Self Map alone',
      stored,
      (data) => deleteDialog(data, 'dialog_1'),
      { dialogs: [second], dialogReports: [report2] },
    ],
    [
      'deletes the reports of a dialog that is already gone',
      { ...stored, dialogs: [second] },
      (data) => deleteDialog(data, 'dialog_1'),
      { dialogReports: [report2] },
    ],
    ['deletes nothing for an unknown dialog', stored, (data) => deleteDialog(data, 'dialog_9'), 'unchanged'],
    ['deletes one report and keeps its dialog', stored, (data) => deleteReport(data, 'report_1'), { dialogReports: [report2, report3] }],
    ['deletes nothing for an unknown report', stored, (data) => deleteReport(data, 'report_9'), 'unchanged'],
    [
      'stores a finished analysis of a new import with its report',
      stored,
      (data) => storeFinishedAnalysis(data, dialog({ id: 'dialog_3' }), report({ id: 'report_4', dialogImportId: 'dialog_3' }), false),
      { dialogs: [dialog({ id: 'dialog_3' }), second, first], dialogReports: [report({ id: 'report_4', dialogImportId: 'dialog_3' }), report2, report1, report3] },
    ],
    [
      'stores a finished analysis of a stored dialog as it was when the analysis started',
      { ...stored, dialogs: [{ ...first, userParticipantId: 'p_later' }, second] },
      (data) => storeFinishedAnalysis(data, first, report({ id: 'report_4' }), true),
      { dialogs: [first, second], dialogReports: [report({ id: 'report_4' }), report2, report1, report3] },
    ],
    [
      'drops a finished analysis of a dialog deleted while it ran',
      { ...stored, dialogs: [second], dialogReports: [report2] },
      (data) => storeFinishedAnalysis(data, first, report({ id: 'report_4' }), true),
      'unchanged',
    ],
  ])('%s', checkUpdate);
});
