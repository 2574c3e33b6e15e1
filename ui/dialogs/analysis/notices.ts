// The two notices a model report's summary may carry. They belong to the
// analysis, not to the text tables, and are written in the interface language.

import type { Language } from '../../i18n/languages';

/** The dialog was longer than the analysed parts: which messages were read. */
export function recentPartsNotice(language: Language, total: number, first: number): string {
  switch (language) {
    case 'ru':
      return `В диалоге ${total} сообщений; локальная модель разобрала последние из них (${first}–${total}).`;
    case 'de':
      return `Dieser Dialog hat ${total} Nachrichten; das lokale Modell hat die neuesten analysiert (${first}–${total}).`;
    default:
      return `This dialog has ${total} messages; the local model analysed the most recent ones (${first}–${total}).`;
  }
}

/** Some parts after the first could not be analysed. */
export function failedPartsNotice(language: Language, failed: number, count: number): string {
  switch (language) {
    case 'ru':
      return `(${failed} из ${count} частей диалога не удалось разобрать, в отчёте их нет.)`;
    case 'de':
      return `(${failed} von ${count} Teilen des Dialogs konnten nicht analysiert werden und fehlen in diesem Bericht.)`;
    default:
      return `(${failed} of ${count} parts of the dialog could not be analysed and are missing from this report.)`;
  }
}
