import { describe, expect, it } from 'vitest';
import { isolateDirection, isolateUnlessAscii } from './bidi';

const FSI = '\u2068';
const PDI = '\u2069';

describe('isolateDirection', () => {
  it.each([
    ['a plain name', 'Anna', `${FSI}Anna${PDI}`],
    ['an override left open', '\u202Eevil', `${FSI}\u202Eevil${PDI}`],
    ['an isolate left open', '\u2067inner', `${FSI}\u2067inner${PDI}${PDI}`],
    ['an override inside two open isolates', '\u202Ea\u2066b\u2068c', `${FSI}\u202Ea\u2066b\u2068c${PDI}${PDI}${PDI}`],
    ['a closed isolate', '\u2067x\u2069 y', `${FSI}\u2067x\u2069 y${PDI}`],
    ['a stray closing mark', `${PDI}x`, `${FSI}${PDI}x${PDI}`],
  ])('closes %s with the isolate around it', (_name, text, isolated) => {
    expect(isolateDirection(text)).toBe(isolated);
  });
});

describe('isolateUnlessAscii', () => {
  it.each([
    ['a model tag', 'ministral-3:8b', 'ministral-3:8b'],
    ['an override', 'llama\u202E3', `${FSI}llama\u202E3${PDI}`],
    ['right-to-left letters', 'נמר:7b', `${FSI}נמר:7b${PDI}`],
    ['a line break', 'a\nb', `${FSI}a\nb${PDI}`],
  ])('leaves %s as it can show it', (_name, text, shown) => {
    expect(isolateUnlessAscii(text)).toBe(shown);
  });
});
