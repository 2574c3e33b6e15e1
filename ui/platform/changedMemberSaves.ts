// Saves through the host's save bodies: the first save, and any save after
// the host lost track of the last one, sends the whole document; every other
// save sends only the top-level members that changed since the last stored
// save, which the host splices into the text it holds.

import { changedMembers, changesBody } from '../document/changedMembers';
import { documentText } from '../document/jsonText';
import { HostCommandError, type BodyCommand } from './host';

type Send = (command: BodyCommand, body: string) => Promise<unknown>;

type Answer =
  | { readonly kind: 'stored'; readonly generation: number | null }
  | { readonly kind: 'refused'; readonly message: string; readonly whole: boolean };

/** The host's answer to a save body: {generation} or {error, whole}. */
function readAnswer(answer: unknown): Answer {
  if (typeof answer === 'object' && answer !== null) {
    const { generation, error, whole } = answer as Record<string, unknown>;
    if (typeof error === 'string') return { kind: 'refused', message: error, whole: whole === true };
    if (generation === null || (typeof generation === 'number' && Number.isSafeInteger(generation))) {
      return { kind: 'stored', generation };
    }
  }
  throw new HostCommandError('The desktop host answered the save in an unknown form.');
}

/** The last document the host stored and the version number it gave it. */
interface Base {
  readonly generation: number;
  readonly document: object;
}

/** A `saveDocument` for the encrypted backend. Saves run one after another. */
export function changedMemberSaves(send: Send): (document: object) => Promise<void> {
  let base: Base | undefined;
  let previous: Promise<unknown> = Promise.resolve();

  const post = async (command: BodyCommand, body: string): Promise<Answer> => {
    try {
      return readAnswer(await send(command, body));
    } catch (error) {
      throw error instanceof HostCommandError ? error : new HostCommandError(error instanceof Error ? error.message : String(error));
    }
  };

  const stored = (answer: Answer, document: object): void => {
    if (answer.kind === 'refused') throw new HostCommandError(answer.message);
    base = answer.generation === null ? undefined : { generation: answer.generation, document };
  };

  const saveOne = async (document: object): Promise<void> => {
    const from = base;
    // Whatever happens, the host's copy is known again only after an answer.
    base = undefined;
    if (from) {
      const answer = await post('save_changes', changesBody(from.generation, changedMembers(from.document, document)));
      if (answer.kind === 'stored' || !answer.whole) {
        stored(answer, document);
        return;
      }
    }
    stored(await post('save_data', documentText(document)), document);
  };

  return (document) => {
    // Each save builds on the answer to the one before.
    const save = previous.then(() => saveOne(document));
    previous = save.catch(() => undefined);
    return save;
  };
}
