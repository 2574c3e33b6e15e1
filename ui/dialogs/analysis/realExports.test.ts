// The offline report of every real WhatsApp and Telegram export in the shared
// test data, read as they are.
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { DialogImportError } from '../dialogParser';
import { importDialog } from '../importDialog';
import { testdataPath, readTestdata } from '../testing/testdata';
import { buildHeuristicReport } from './heuristicReport';
import { citedMessageIds } from '../../document/evidence';

function exportsUnder(folder: string, extension: string): string[] {
  const found: string[] = [];
  const walk = (relative: string) => {
    for (const name of readdirSync(testdataPath(relative)).sort()) {
      const path = join(relative, name);
      if (statSync(testdataPath(path)).isDirectory()) walk(path);
      else if (name.endsWith(extension)) found.push(path);
    }
  };
  walk(folder);
  return found;
}

const EXPORTS = [...exportsUnder('whatsapp', '.txt'), ...exportsUnder('telegram', '.json')];

describe('offline reports of real exports', () => {
  it('finds the exports', () => {
    expect(EXPORTS.length).toBeGreaterThan(40);
  });

  it.each(EXPORTS)('%s', (path) => {
    let dialog;
    try {
      dialog = importDialog(readTestdata(path), 'Export', { deleteRawAfterAnalysis: true, redact: true });
    } catch (error) {
      // Whole-account and broken Telegram exports hold no single dialog.
      expect(error).toBeInstanceOf(DialogImportError);
      return;
    }
    const messages = dialog.parsedMessages;
    const user = dialog.participants[0]?.id ?? '';
    const report = buildHeuristicReport({ ...dialog, userParticipantId: user }, ['conflict'], 'en');
    const ids = new Set(messages.map((message) => message.id));
    const cited = citedMessageIds(report);
    expect(cited.length > 0).toBe(messages.length > 0);
    for (const id of cited) expect(ids.has(id)).toBe(true);
    expect(Object.keys(report.evidenceQuotes)).toEqual(cited);
    if (messages.length === 0) return;
    const share = Math.round((messages.filter((message) => message.participantId === user).length * 100) / messages.length);
    expect(report.summary).toContain(`about ${share}% of them`);
  });
});
