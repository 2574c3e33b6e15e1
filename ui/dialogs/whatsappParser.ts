// WhatsApp chat exports in text form, Android ("date, time - name: text")
// and iOS ("[date, time] name: text") alike.

import { type DialogParser, type MessageDraft, type ParsedDialog, titleOr } from './dialogParser';
import {
  DIRECTION_MARK,
  DIRECTION_MARKS,
  WHATSAPP_BRACKET_LINE,
  WHATSAPP_BRACKET_MESSAGE,
  WHATSAPP_CALL_MARKER,
  WHATSAPP_DASH_LINE,
  WHATSAPP_DASH_MESSAGE,
  WHATSAPP_MEDIA_PLACEHOLDER,
} from './importPatterns';
import { forEachLine, someLine } from './lines';
import { DateOrderEvidence, LineTally } from './importTally';
import { ParticipantRoster } from './participants';
import { idMaker } from '../document/ids';

const DETECTION_LINES = 60;

export type WhatsAppLine =
  | { kind: 'message'; form: 'dash' | 'bracket'; date: string; time: string; name: string; text: string }
  | { kind: 'system' }
  | { kind: 'other' };

const SYSTEM_LINE: WhatsAppLine = { kind: 'system' };
const OTHER_LINE: WhatsAppLine = { kind: 'other' };

const LEFT_BRACKET = 0x5b;

function isDigitCode(code: number): boolean {
  return code >= 0x30 && code <= 0x39;
}

function isDirectionMarkCode(code: number): boolean {
  return code === 0x200e || code === 0x200f || (code >= 0x202a && code <= 0x202e);
}

/**
 * Classifies one line. Both forms start with "[" or a digit once direction
 * marks are gone, which settles most continuation lines without a pattern.
 * Message lines are read in one search; only lines that fail it are tried
 * against the date patterns alone, to tell system lines from other lines.
 */
export function classifyWhatsAppLine(rawLine: string): WhatsAppLine {
  const first = rawLine.charCodeAt(0);
  if (first !== LEFT_BRACKET && !isDigitCode(first) && !isDirectionMarkCode(first)) return OTHER_LINE;
  const line = DIRECTION_MARK.test(rawLine) ? rawLine.replace(DIRECTION_MARKS, '') : rawLine;
  const bracketed = line.charCodeAt(0) === LEFT_BRACKET;
  const message = (bracketed ? WHATSAPP_BRACKET_MESSAGE : WHATSAPP_DASH_MESSAGE).exec(line);
  if (message !== null) {
    const [, date = '', time = '', name = '', text = ''] = message;
    return { kind: 'message', form: bracketed ? 'bracket' : 'dash', date, time, name: name.trim(), text };
  }
  return (bracketed ? WHATSAPP_BRACKET_LINE : WHATSAPP_DASH_LINE).test(line) ? SYSTEM_LINE : OTHER_LINE;
}

function parseWhatsApp(text: string, title: string): ParsedDialog {
  const roster = new ParticipantRoster();
  const messages: MessageDraft[] = [];
  const tally = new LineTally();
  const dates = new DateOrderEvidence();
  const nextId = idMaker('msg');
  let bracketLines = 0;
  let last: MessageDraft | undefined;
  let afterSystemLine = false;
  forEachLine(text, (line, lineNumber) => {
    tally.lines++;
    const classified = classifyWhatsAppLine(line);
    if (classified.kind === 'system') {
      afterSystemLine = true;
      tally.systemLines++;
    } else if (classified.kind === 'message') {
      afterSystemLine = false;
      if (classified.form === 'bracket') bracketLines++;
      dates.observe(classified.date, classified.time, lineNumber);
      const messageText = classified.text.trim();
      if (messageText === '') {
        tally.emptyMessages++;
        return;
      }
      if (WHATSAPP_MEDIA_PLACEHOLDER.test(messageText)) {
        tally.mediaMarkers++;
        return;
      }
      tally.messages++;
      if (WHATSAPP_CALL_MARKER.test(messageText)) tally.callMarkers++;
      last = {
        id: nextId(),
        participantId: roster.ensure(classified.name).id,
        text: messageText,
        timestamp: `${classified.date} ${classified.time}`,
        sourceLine: lineNumber,
      };
      messages.push(last);
    } else {
      // Continuation lines keep their direction marks: only the
      // classification looks past them.
      const continuation = line.trim();
      if (continuation === '') tally.blankLines++;
      else if (last === undefined || afterSystemLine) tally.unread(lineNumber, line);
      else {
        last.text += `\n${continuation}`;
        tally.continuationLines++;
      }
    }
  });
  const messageLines = tally.messages + tally.mediaMarkers + tally.emptyMessages;
  const format = bracketLines * 2 > messageLines ? 'whatsapp_ios' : 'whatsapp_android';
  return {
    title,
    sourceType: 'whatsapp_txt',
    parsedMessages: messages,
    participants: roster.participants,
    report: tally.report(format, dates.reading()),
  };
}

export const whatsappParser: DialogParser = {
  id: 'whatsapp_txt',
  name: 'WhatsApp .txt export',
  canParse: (text) => someLine(text, (line) => classifyWhatsAppLine(line).kind === 'message', DETECTION_LINES),
  parse: (text, title) => parseWhatsApp(text, titleOr(title, 'WhatsApp dialog')),
};
