// Participants of an imported dialog: ids derived from names, so that the
// same person written in another letter case or punctuation stays one.

import { participantIdFor, UNKNOWN_PARTICIPANT_NAME } from '../document/ids';
import type { Participant } from '../document/types';
import type { TextTable } from '../i18n/languages';

export { participantIdFor, UNKNOWN_PARTICIPANT_NAME } from '../document/ids';

/** "Person A" … "Person Z" for positions 0 to 25, then "Person 27", "Person 28", … */
export function defaultAnonymizedName(position: number): string {
  const suffix = position < 26 ? String.fromCharCode(65 + position) : String(position + 1);
  return `Person ${suffix}`;
}

/**
 * The capital Latin letter of a participant's place in a dialog's list, as the
 * screen names participants: A for the first, Z for the 26th, A again for the
 * 27th.
 */
export function participantLetter(position: number): string {
  return String.fromCharCode(65 + (position % 26));
}

/**
 * The name the model and the participant choice give a participant: its
 * anonymised name, or, when that is empty (an older document, a restored
 * backup), the neutral name of its place in the list; never its display name.
 */
export function neutralName(participant: Participant, position: number, texts: TextTable): string {
  if (participant.anonymizedName !== '') return participant.anonymizedName;
  return texts.dialogs.defaultParticipant({ letter: participantLetter(position) });
}

function newParticipant(id: string, name: string, position: number): Participant {
  const displayName = name.trim();
  return {
    id,
    displayName: displayName === '' ? UNKNOWN_PARTICIPANT_NAME : displayName,
    anonymizedName: defaultAnonymizedName(position),
  };
}

/**
 * The participant of that name, appended to the list when its id is new. An
 * existing participant keeps the display name it was first seen with.
 */
export function ensureParticipant(participants: Participant[], name: string): Participant {
  const id = participantIdFor(name);
  const existing = participants.find((participant) => participant.id === id);
  if (existing !== undefined) return existing;
  const added = newParticipant(id, name, participants.length);
  participants.push(added);
  return added;
}

/**
 * `ensureParticipant` for a whole parse: remembers names and ids already
 * seen, so long dialogs do not slug every message's sender again.
 */
export class ParticipantRoster {
  readonly participants: Participant[] = [];
  private readonly byName = new Map<string, Participant>();
  private readonly byId = new Map<string, Participant>();

  ensure(name: string): Participant {
    const known = this.byName.get(name);
    if (known !== undefined) return known;
    const id = participantIdFor(name);
    let participant = this.byId.get(id);
    if (participant === undefined) {
      participant = newParticipant(id, name, this.participants.length);
      this.participants.push(participant);
      this.byId.set(id, participant);
    }
    this.byName.set(name, participant);
    return participant;
  }
}
