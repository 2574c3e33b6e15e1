// Texts written ahead are exactly what JSON.stringify writes, a save takes
// them once, and the work of writing one yields between pieces of a long list.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { runSteps } from '../common/pacing';
import { changedMembers } from './changedMembers';
import { documentText, jsonText, prepareJsonTextSteps } from './jsonText';

/** Records like a dialog: plain members, long lists of small records, values JSON leaves out. */
const member = fc.oneof(
  fc.jsonValue({ maxDepth: 2 }),
  fc.constant(undefined),
  fc.array(fc.record({ id: fc.string(), text: fc.string({ unit: 'binary' }), at: fc.option(fc.string(), { nil: undefined }) }), { maxLength: 600 }),
  fc.array(fc.oneof(fc.jsonValue({ maxDepth: 1 }), fc.constant(undefined)), { minLength: 250, maxLength: 400 }),
);
const record = fc.dictionary(fc.string({ unit: 'binary', maxLength: 6 }), member, { maxKeys: 6 });

function prepared(value: object): object {
  runSteps(prepareJsonTextSteps(value));
  return value;
}

describe('texts written ahead', () => {
  it('are what JSON.stringify writes, alone, in a list and in a document', () => {
    fc.assert(
      fc.property(record, fc.array(record, { maxLength: 3 }), (one, others) => {
        const expected = JSON.stringify(one);
        expect(jsonText(prepared(one))).toBe(expected);
        const list = [...others, prepared(one), undefined];
        expect(jsonText(list)).toBe(JSON.stringify(list));
        const document = { version: 3, dialogs: [prepared(one), ...others], gone: undefined, reports: [] };
        expect(documentText(document)).toBe(JSON.stringify(document));
      }),
      { numRuns: 100 },
    );
  }, 60_000);

  it('are taken by one save: the next writes the record again', () => {
    const dialog = { id: 'dialog_1', parsedMessages: [{ id: 'msg_1', text: 'Привет' }] };
    runSteps(prepareJsonTextSteps(dialog));
    // A text written ahead is taken as it is, even if the record had been changed in place since.
    dialog.parsedMessages.push({ id: 'msg_2', text: 'changed in place' });
    const changes = changedMembers({ dialogs: [] }, { dialogs: [dialog] });
    expect(changes.members).toEqual([['dialogs', '[{"id":"dialog_1","parsedMessages":[{"id":"msg_1","text":"Привет"}]}]']]);
    expect(jsonText([dialog])).toBe(JSON.stringify([dialog]));
  });

  it('yield after every 256 elements of a long list', () => {
    const messages = Array.from({ length: 1000 }, (_, index) => ({ id: `msg_${String(index)}` }));
    const steps = prepareJsonTextSteps({ title: 'x', parsedMessages: messages, participants: [] });
    let breaks = 0;
    while (steps.next().done !== true) breaks++;
    expect(breaks).toBe(4);
  });
});
