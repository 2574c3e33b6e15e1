import { describe, expect, it } from 'vitest';
import { evidenceToMessageIds } from './evidence';
import { messages, texts } from './testing/fixtures';

const dialogMessages = messages(texts(30));
/** Messages 6 to 15 are shown in this part. */
const part = { start: 5, end: 15 };

describe('evidenceToMessageIds', () => {
  it.each([
    ['0, the previous part, 12.5, the text "7" and 7 again', [0, 5, 12.5, '7', 7], ['msg_7']],
    ['numbers outside the part on both sides', [5, 6, 15, 16], ['msg_6', 'msg_15']],
    ['decimal texts with white space and a sign', [' 8 ', '+9', '-9', '', '  '], ['msg_8', 'msg_9']],
    ['texts that are no decimal whole numbers', ['0x0A', '1e1', '7.0', 'seven', '٧'], []],
    ['values that are no numbers', [null, true, { n: 7 }, [7], NaN, Infinity], []],
    ['negative and enormous numbers', [-7, 1e300, Number.MAX_SAFE_INTEGER + 2], []],
    ['at most six ids, the first ones', [6, 7, 8, 9, 10, 11, 12, 13], ['msg_6', 'msg_7', 'msg_8', 'msg_9', 'msg_10', 'msg_11']],
    ['a value that is not a list', 7, []],
    ['an object', { 0: 7 }, []],
  ])('%s', (_, evidence, ids) => {
    expect(evidenceToMessageIds(evidence, part, dialogMessages)).toEqual(ids);
  });

  it('counts repeated numbers once towards the six', () => {
    expect(evidenceToMessageIds([6, 6, 6, 6, 6, 6, 7], part, dialogMessages)).toEqual(['msg_6', 'msg_7']);
  });
});
