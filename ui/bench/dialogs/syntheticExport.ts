// A WhatsApp export (Android form, "dd/mm/yy, hh:mm - name: text") made up
// from a fixed seed, so that every run and every engine reads the same text:
// two to five people, multi-line messages, system lines, media placeholders,
// a few per cent contact data and many harmless numbers (times, prices,
// years, counts).

import { seededRandom } from '../seededRandom';

const NAMES = ['Anna Keller', 'Ben', 'Мария', 'Jonas Weiß', 'Chloé D.'];
const WORDS = (
  'I think we should talk about it later today maybe the weekend works better for me honestly ' +
  'not sure what you meant yesterday but it felt a bit distant okay sounds good thanks ' +
  'ich weiß nicht ob das klappt aber lass uns morgen reden ' +
  'я думаю что это хорошая идея давай обсудим вечером'
).split(' ');
const HARMLESS_NUMBERS = [
  'at 14:30', 'around 9:15', 'costs 12.50 €', 'paid 1,299', 'back in 1987', 'since 2019',
  'room 12', '3 times', 'on 15.01.2023', 'about 45 minutes', 'page 212', '2 or 3',
];
const CONTACT_DATA = [
  '+49 151 2345678', '0151/234 56 78', 'anna.keller@example.org', 'https://example.org/plan?id=42',
  'www.example.de/termine', 'DE89 3704 0044 0532 0130 00', 'Hauptstraße 12a', '221 Baker Street',
  'ул. Ленина, д. 5', '(030) 123-4567',
];
const SYSTEM_LINES = [
  'Messages and calls are end-to-end encrypted. No one outside of this chat, not even WhatsApp, can read or listen to them.',
  'Anna Keller changed the group description',
  'Ben left',
];

function pick<T>(random: () => number, items: readonly T[]): T {
  return items[Math.floor(random() * items.length)] as T;
}

function pad(value: number): string {
  return value < 10 ? `0${value}` : String(value);
}

function sentence(random: () => number): string {
  const words: string[] = [];
  const length = 3 + Math.floor(random() * 12);
  for (let i = 0; i < length; i++) words.push(pick(random, WORDS));
  if (random() < 0.35) words.splice(Math.floor(random() * words.length), 0, pick(random, HARMLESS_NUMBERS));
  if (random() < 0.03) words.push(pick(random, CONTACT_DATA));
  return words.join(' ');
}

/** The export text holding `messageCount` messages (lines with a sender). */
export function syntheticWhatsAppExport(messageCount: number, seed = 20240115): string {
  const random = seededRandom(seed);
  const people = NAMES.slice(0, 2 + Math.floor(random() * 4));
  const lines: string[] = [];
  let minutes = 0;
  for (let made = 0; made < messageCount; ) {
    minutes += 1 + Math.floor(random() * 90);
    const day = Math.floor(minutes / 1440);
    const date = `${pad((day % 28) + 1)}/${pad((Math.floor(day / 28) % 12) + 1)}/${pad(20 + Math.floor(day / 336))}`;
    const stamp = `${date}, ${pad(Math.floor(minutes / 60) % 24)}:${pad(minutes % 60)} - `;
    const roll = random();
    if (roll < 0.01) {
      lines.push(stamp + pick(random, SYSTEM_LINES));
      continue;
    }
    const text = roll < 0.03 ? '<Media omitted>' : sentence(random);
    lines.push(`${stamp}${pick(random, people)}: ${text}`);
    if (random() < 0.1) {
      const extra = 1 + Math.floor(random() * 3);
      for (let i = 0; i < extra; i++) lines.push(sentence(random));
    }
    made++;
  }
  return lines.join('\n');
}
