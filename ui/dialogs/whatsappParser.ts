// WhatsApp chat exports in text form, Android ("date, time - name: text")
// and iOS ("[date, time] name: text") alike.

import { type DialogParser, type MessageDraft, type ParsedDialog, titleOr } from './dialogParser';
import {
  DIRECTION_MARKS,
  WHATSAPP_BRACKET_LINE,
  WHATSAPP_DASH_LINE,
  WHATSAPP_MEDIA_PLACEHOLDER,
  WHATSAPP_SENDER,
} from './importPatterns';
import { firstLines, splitLines } from './lines';
import { ParticipantRoster } from './participants';
import { makeId } from '../document/ids';

const DETECTION_LINES = 60;

type LineKind =
  | { kind: 'message'; date: string; time: string; name: string; text: string }
  | { kind: 'system' }
  | { kind: 'other' };

const SYSTEM_LINE: LineKind = { kind: 'system' };
const OTHER_LINE: LineKind = { kind: 'other' };

/** Only lines that start with "[" or a digit can carry a date. */
function mayStartWithDate(line: string): boolean {
  const first = line.charCodeAt(0);
  return first === 0x5b || (first >= 0x30 && first <= 0x39);
}

export function classifyWhatsAppLine(rawLine: string): LineKind {
  const line = rawLine.replace(DIRECTION_MARKS, '');
  if (!mayStartWithDate(line)) return OTHER_LINE;
  const dated = WHATSAPP_DASH_LINE.exec(line) ?? WHATSAPP_BRACKET_LINE.exec(line);
  if (dated === null) return OTHER_LINE;
  const [, date = '', time = '', rest = ''] = dated;
  const sender = WHATSAPP_SENDER.exec(rest);
  if (sender === null) return SYSTEM_LINE;
  const [, name = '', text = ''] = sender;
  return { kind: 'message', date, time, name: name.trim(), text };
}

function parseWhatsApp(text: string, title: string): ParsedDialog {
  const roster = new ParticipantRoster();
  const messages: MessageDraft[] = [];
  let afterSystemLine = false;
  splitLines(text).forEach((line, index) => {
    const classified = classifyWhatsAppLine(line);
    if (classified.kind === 'system') {
      afterSystemLine = true;
    } else if (classified.kind === 'message') {
      afterSystemLine = false;
      const messageText = classified.text.trim();
      if (messageText === '' || WHATSAPP_MEDIA_PLACEHOLDER.test(messageText)) return;
      messages.push({
        id: makeId('msg'),
        participantId: roster.ensure(classified.name).id,
        text: messageText,
        timestamp: `${classified.date} ${classified.time}`,
        sourceLine: index + 1,
      });
    } else {
      // Continuation lines keep their direction marks: only the
      // classification looks past them.
      const continuation = line.trim();
      const last = messages.at(-1);
      if (continuation !== '' && last !== undefined && !afterSystemLine) last.text += `\n${continuation}`;
    }
  });
  return { title, sourceType: 'whatsapp_txt', parsedMessages: messages, participants: roster.participants };
}

export const whatsappParser: DialogParser = {
  id: 'whatsapp_txt',
  name: 'WhatsApp .txt export',
  canParse: (text) =>
    firstLines(text, DETECTION_LINES).some((line) => classifyWhatsAppLine(line).kind === 'message'),
  parse: (text, title) => parseWhatsApp(text, titleOr(title, 'WhatsApp dialog')),
};
