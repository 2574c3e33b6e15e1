// The patterns that read the text formats of a dialog import.

/**
 * A plain-text name line: a name of 1 to 40 letters, digits, "_", ".", "-" or
 * blanks, a colon, exactly one white-space character and a non-empty text.
 */
export const NAME_LINE_PATTERN = /^(?<name>[\p{L}\p{N}_.\- ]{1,40}):\s(?<text>.+)$/u;

/** Direction marks that exports put before dates and names: U+200E, U+200F, U+202A–U+202E. */
export const DIRECTION_MARKS = /[\u200E\u200F\u202A-\u202E]/g;
/** The same marks, to test for one without a global scan's state. */
export const DIRECTION_MARK = /[\u200E\u200F\u202A-\u202E]/;

/*
 * A WhatsApp date such as 15.01.23 or 1/15/2023, and a time such as 14:30,
 * 14:30:05, 2:30 PM or 2:30 p.m. (the space before the marker may be a narrow
 * no-break space).
 */
const DATE = String.raw`\d{1,2}[./]\d{1,2}[./]\d{2,4}`;
const TIME = String.raw`\d{1,2}:\d{2}(?::\d{2})?(?:\s?[APap]\.?\s?[Mm]\.?)?`;

/** Android form: "15.01.23, 14:30 - Anna: Hallo" (hyphen-minus or en dash). */
export const WHATSAPP_DASH_LINE = new RegExp(
  String.raw`^(?<date>${DATE}),?\s(?<time>${TIME})\s[-–]\s(?<rest>.*)$`,
);

/** iOS form: "[15.01.23, 14:30:05] Anna: Hallo". */
export const WHATSAPP_BRACKET_LINE = new RegExp(
  String.raw`^\[(?<date>${DATE}),?\s(?<time>${TIME})\]\s(?<rest>.*)$`,
);

/** Sender and text after the date: up to 60 characters before the first colon. */
export const WHATSAPP_SENDER = /^(?<name>[^:]{1,60}):\s?(?<text>.*)$/;

/*
 * Pattern A or B followed by the sender pattern on its rest, as one search
 * without named groups: engines build a groups object for every match, which
 * costs more than the search itself over a long export. Groups: 1 date,
 * 2 time, 3 name, 4 text. The rest of A and B (`.*`) holds no line
 * terminator, so neither do the name and the white space after the colon
 * here; and the date and time parts can split a line only one way. A line
 * therefore matches these exactly when it is a message line by A or B and
 * the sender pattern.
 */
const NAME = String.raw`[^:\n\r\u2028\u2029]{1,60}`;
const BLANK_AFTER_COLON = String.raw`[^\S\n\r\u2028\u2029]?`;
export const WHATSAPP_DASH_MESSAGE = new RegExp(
  String.raw`^(${DATE}),?\s(${TIME})\s[-–]\s(${NAME}):${BLANK_AFTER_COLON}(.*)$`,
);
export const WHATSAPP_BRACKET_MESSAGE = new RegExp(
  String.raw`^\[(${DATE}),?\s(${TIME})\]\s(${NAME}):${BLANK_AFTER_COLON}(.*)$`,
);

/** Whole message texts that stand for a media file that was not exported. */
export const WHATSAPP_MEDIA_PLACEHOLDER =
  /^<(?:Media omitted|Medien ausgeschlossen|Без медиафайлов|attached: .+)>$|^(?:image|video|audio|sticker|GIF|document) omitted$/i;

/**
 * Whole message texts that only mark a call, in the export languages seen:
 * "Missed voice call", "Пропущенный аудиозвонок", "Verpasster Sprachanruf", …
 * A direction mark may stand before them.
 */
export const WHATSAPP_CALL_MARKER =
  /^[\u200E\u200F]?(?:Missed (?:voice|video|group voice|group video) call|Пропущенный (?:аудио|видео)звонок|Verpasster (?:Sprach|Video)anruf)$/i;
