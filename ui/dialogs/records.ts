// Dialog records as stored in the document. Stand-in until the document
// model provides them; import these names from here only.

export interface Participant {
  id: string;
  displayName: string;
  anonymizedName: string;
  isUser?: boolean;
}

export interface ParsedMessage {
  id: string;
  participantId: string;
  text: string;
  timestamp?: string;
  sourceLine: number;
}

export type RedactionKind = 'email' | 'link' | 'iban' | 'address' | 'phone';

export type RedactionCounts = Partial<Record<RedactionKind, number>>;

export interface DialogImport {
  id: string;
  title: string;
  sourceType: string;
  parsedMessages: ParsedMessage[];
  participants: Participant[];
  rawText?: string;
  redactionCounts?: RedactionCounts;
  createdAt: string;
  updatedAt: string;
  deleteRawAfterAnalysis: boolean;
  userParticipantId?: string;
  messagesPurgedAt?: string;
}

export function makeId(prefix: string): string {
  return `${prefix}_${crypto.randomUUID()}`;
}
