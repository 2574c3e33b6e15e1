// The import report: what was read and what was left, on every shared export
// and on constructed files for the date order and the refusals.
import { readdirSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { DialogImport, ImportReport } from '../document/types';
import { DialogImportError } from './dialogParser';
import { importDialog } from './importDialog';
import { testdataPath, readTestdata } from './testing/testdata';

const OPTIONS = { deleteRawAfterAnalysis: true, redact: true };

function read(text: string): DialogImport {
  return importDialog(text, '', OPTIONS);
}

function reportOf(dialog: DialogImport): ImportReport {
  if (dialog.importReport === undefined) throw new Error('no import report');
  return dialog.importReport;
}

/** Lines as the import cuts them: at every line feed, the last line counted even when empty. */
function linesOf(text: string): string[] {
  return text.split('\n').map((line) => line.replace(/\r$/, ''));
}

function bucketSum(report: ImportReport): number {
  return (
    report.messages +
    report.continuationLines +
    report.systemLines +
    report.mediaMarkers +
    report.emptyMessages +
    report.blankLines +
    report.unreadLines
  );
}

function sharedExports(folder: string, extension: string): string[] {
  return readdirSync(testdataPath(folder), { recursive: true, encoding: 'utf8' })
    .filter((path) => path.endsWith(extension) && !path.includes('target'))
    .map((path) => `${folder}/${path}`)
    .sort();
}

describe('the import report on every shared export', () => {
  it.each(sharedExports('whatsapp', '.txt'))('%s: every line counted once, unread lines really skipped', (path) => {
    const text = readTestdata(path);
    const dialog = read(text);
    const report = reportOf(dialog);
    const lines = linesOf(text);
    expect(report.lines).toBe(lines.length);
    expect(bucketSum(report)).toBe(report.lines);
    expect(report.messages).toBe(dialog.parsedMessages.length);
    expect(report.participants.map((entry) => entry.participantId)).toEqual(dialog.participants.map((participant) => participant.id));
    expect(report.participants.reduce((sum, entry) => sum + entry.messages, 0)).toBe(report.messages);
    expect(report.unreadSamples.length).toBe(Math.min(3, report.unreadLines));
    const startLines = new Set(dialog.parsedMessages.map((message) => message.sourceLine));
    for (const sample of report.unreadSamples) {
      const line = lines[sample.line - 1] ?? '';
      // Not a message's first line, and not joined to any message.
      expect(startLines.has(sample.line)).toBe(false);
      expect(line.trim()).not.toBe('');
      expect(dialog.parsedMessages.some((message) => message.text.split('\n').slice(1).includes(line.trim()))).toBe(false);
      expect(line.trim().startsWith(sample.excerpt.replace(/…$/, ''))).toBe(true);
    }
  });

  it.each(sharedExports('telegram', '.json').filter((path) => !path.includes('batch') && !path.endsWith('error.json')))(
    '%s: every entry of the message list counted once',
    (path) => {
      const text = readTestdata(path);
      const dialog = read(text);
      const report = reportOf(dialog);
      const entries = (JSON.parse(text) as { messages: unknown[] }).messages;
      expect(report).toMatchObject({ format: 'telegram_json', dateOrder: 'year_first', dateOrderBasis: 'fixed', clock: '24h' });
      expect(report.lines).toBe(entries.length);
      expect(bucketSum(report)).toBe(report.lines);
      expect(report.messages).toBe(dialog.parsedMessages.length);
      for (const sample of report.unreadSamples) {
        const entry = entries[sample.line - 1] as { type?: unknown } | null;
        expect(entry === null || typeof entry !== 'object' || (entry.type !== 'message' && entry.type !== 'service')).toBe(true);
      }
    },
  );

  it.each<[string, Partial<ImportReport>]>([
    ['whatsapp/chat-miner/test_ddmmyy_24hrs.txt', { format: 'whatsapp_android', dateOrder: 'day_first', dateOrderBasis: 'first_above_12', dateOrderLine: 2, clock: '24h', systemLines: 2, continuationLines: 2 }],
    ['whatsapp/chat-miner/test_mmddyy_24hrs.txt', { format: 'whatsapp_android', dateOrder: 'month_first', dateOrderBasis: 'second_above_12', dateOrderLine: 2 }],
    ['whatsapp/chat-miner/test_mmddyyyy_12hrs.txt', { clock: '12h', dateOrder: 'month_first' }],
    ['whatsapp/pustur-example/ios_de-date_2024_chat.txt', { format: 'whatsapp_ios', dateOrder: 'day_first', mediaMarkers: 4 }],
    ['whatsapp/pustur-example/android_short-chat_2018.txt', { dateOrderBasis: 'undecidable' }],
    // Ten date styles in one file; those the patterns read are month first.
    ['whatsapp/chat-miner/testlog_2023-01.txt', { dateOrder: 'month_first', dateOrderLine: 1, continuationLines: 10 }],
    ['whatsapp/whats_json-GPL-3.0/en_android.txt', { format: 'whatsapp_android', callMarkers: 2, mediaMarkers: 27 }],
    ['whatsapp/whats_json-GPL-3.0/ru_android.txt', { callMarkers: 2, mediaMarkers: 27 }],
    ['whatsapp/chat-miner/test_yyyymmdd_24hrs.txt', { format: 'manual_paste', unreadLines: 0 }],
  ])('%s reads as %o', (path, expected) => {
    const report = reportOf(read(readTestdata(path)));
    expect(report).toMatchObject(expected);
    if (expected.dateOrderBasis === 'undecidable' || expected.dateOrderBasis === 'conflicting') {
      expect(report.dateOrder).toBeUndefined();
    }
  });
});

/** An Android export whose dates are the given day and month fields, one message a line. */
function androidExport(dates: readonly [number, number][]): string {
  const pad = (value: number) => String(value).padStart(2, '0');
  return dates.map(([first, second], index) => `${pad(first)}/${pad(second)}/23, 10:${pad(index % 60)} - Anna: line ${String(index + 1)}`).join('\n');
}

describe('the date order', () => {
  const ambiguous = Array.from({ length: 4999 }, (_, index): [number, number] => [(index % 12) + 1, ((index + 5) % 12) + 1]);

  it.each<[string, string, Partial<ImportReport>]>([
    ['decided early by a day', androidExport([[13, 1], ...ambiguous]), { dateOrder: 'day_first', dateOrderBasis: 'first_above_12', dateOrderLine: 1 }],
    ['decided late by a day', androidExport([...ambiguous, [31, 12]]), { dateOrder: 'day_first', dateOrderBasis: 'first_above_12', dateOrderLine: 5000 }],
    ['decided late by a month', androidExport([...ambiguous, [12, 31]]), { dateOrder: 'month_first', dateOrderBasis: 'second_above_12', dateOrderLine: 5000 }],
    ['undecidable', androidExport(ambiguous), { dateOrderBasis: 'undecidable' }],
    ['conflicting', androidExport([[13, 1], ...ambiguous, [1, 13]]), { dateOrderBasis: 'conflicting', dateOrderLine: 5001 }],
  ])('%s', (_case, text, expected) => {
    const report = reportOf(read(text));
    expect(report).toMatchObject({ ...expected, clock: '24h', format: 'whatsapp_android' });
    if (expected.dateOrder === undefined) expect(report).not.toHaveProperty('dateOrder');
  });

  it('reads 12-hour clocks from their markers and leaves plain text without dates', () => {
    expect(reportOf(read('[1/15/23, 2:30:05 PM] Ben: ok\n[1/15/23, 2:31:05 PM] Anna: fine'))).toMatchObject({ format: 'whatsapp_ios', clock: '12h' });
    const plain = reportOf(read('Anna: hi\nBen: hello'));
    expect(plain).toMatchObject({ format: 'plain_text', lines: 2, messages: 2 });
    expect(Object.keys(plain)).not.toContain('dateOrderBasis');
    expect(Object.keys(plain)).not.toContain('clock');
  });
});

describe('unread lines', () => {
  it('are the lines the parser dropped, numbered, cut short and redacted like messages', () => {
    const text = [
      'Chat with Anna, call +49 151 2345678 for the keys',
      '15.01.23, 14:30 - Anna: Hallo',
      'second line of Anna',
      '15.01.23, 14:31 - Anna left',
      'a line after the notice that belongs to nobody '.repeat(3),
      '',
      '15.01.23, 14:32 - Ben: <Media omitted>',
      '15.01.23, 14:33 - Ben:',
      '15.01.23, 14:34 - Ben: ok',
    ].join('\n');
    const report = reportOf(read(text));
    expect(report).toMatchObject({
      lines: 9, messages: 2, continuationLines: 1, systemLines: 1, mediaMarkers: 1, emptyMessages: 1, blankLines: 1, unreadLines: 2,
    });
    expect(report.unreadSamples).toEqual([
      { line: 1, excerpt: 'Chat with Anna, call [phone] for the keys' },
      { line: 5, excerpt: `${'a line after the notice that belongs to nobody '.repeat(2).slice(0, 60)}…` },
    ]);
    const unredacted = reportOf(importDialog(text, '', { deleteRawAfterAnalysis: true, redact: false }));
    expect(unredacted.unreadSamples[0]?.excerpt).toBe('Chat with Anna, call +49 151 2345678 for the keys');
  });
});

/** The head of Telegram Desktop's HTML export of a chat, as it writes it. */
const TELEGRAM_HTML = `<!DOCTYPE html>
<html>
 <head>
  <meta charset="utf-8"/>
<title>Exported Data</title>
  <link href="css/style.css" rel="stylesheet"/>
 </head>
 <body onload="CheckLocation();">
  <div class="page_wrap">
   <div class="page_body chat_page">
    <div class="history">
     <div class="message service" id="message-1">
      <div class="body details">
11 January 2021
      </div>
     </div>
     <div class="message default clearfix" id="message2">
      <div class="body">
       <div class="from_name">
Anna
       </div>
       <div class="text">
Hi: how are you
       </div>
      </div>
     </div>
    </div>
   </div>
  </div>
 </body>
</html>
`;

describe('files that yield no message say why', () => {
  function refusal(text: string): unknown {
    try {
      read(text);
    } catch (failure) {
      return failure instanceof DialogImportError ? failure.refusal : failure;
    }
    return undefined;
  }

  it('refuses a Telegram HTML export, which would otherwise read as markup lines', () => {
    expect(refusal(TELEGRAM_HTML)).toEqual({ kind: 'telegram_html' });
    // Another web page is no Telegram export and reads as pasted text.
    expect(refusal('<!DOCTYPE html>\n<p>Anna: hi</p>')).toBeUndefined();
  });

  it('names the chats of a full-account export', () => {
    expect(refusal(readTestdata('telegram/chat-miner/test_batch_export.json'))).toEqual({
      kind: 'telegram_account',
      chats: ['Chatname'],
    });
  });

  it.each<[string, string, Partial<ImportReport>]>([
    ['a WhatsApp export of media only', '15.01.23, 14:32 - Ben: <Media omitted>\n15.01.23, 14:33 - Anna: image omitted', { mediaMarkers: 2, lines: 2 }],
    ['a Telegram chat of service entries and photos', JSON.stringify({ messages: [{ type: 'service', action: 'create_group' }, { type: 'message', text: '', photo: 'a.jpg' }] }), { systemLines: 1, mediaMarkers: 1 }],
    ['an empty Telegram chat', readTestdata('telegram/innerdvations/personal.json'), { lines: 0 }],
  ])('counts what %s held instead', (_case, text, expected) => {
    const dialog = read(text);
    expect(dialog.parsedMessages).toEqual([]);
    expect(reportOf(dialog)).toMatchObject({ messages: 0, ...expected });
  });
});
