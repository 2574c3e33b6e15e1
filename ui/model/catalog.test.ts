import { describe, expect, it } from 'vitest';
import { DEFAULT_MODEL_TAG, isModelInstalled, MODEL_CATALOG, pullPercent } from './catalog';

describe('model catalogue', () => {
  it('recommends its default model', () => {
    expect(MODEL_CATALOG.map((entry) => entry.tag)).toEqual([
      'ministral-3:3b',
      'ministral-3:8b',
      'ministral-3:14b',
      'mistral-small3.2:24b',
    ]);
    expect(MODEL_CATALOG.find((entry) => entry.tag === DEFAULT_MODEL_TAG)?.note).toBe('default');
  });

  it.each([
    [['mistral-nemo:latest'], 'mistral-nemo', true],
    [['mistral-nemo:latest'], 'mistral-nemo:latest', true],
    [['mistral-nemo:12b'], 'mistral-nemo', false],
    [['ministral-3:8b-instruct'], 'ministral-3:8b', false],
    [['ministral-3:8b', 'other:1b'], 'ministral-3:8b', true],
    [['Ministral-3:8b'], 'ministral-3:8b', false],
    [[], 'ministral-3:8b', false],
  ])('installed %j, wanted %s → %s', (names, tag, expected) => {
    expect(isModelInstalled(names, tag)).toBe(expected);
  });

  it.each([
    [{ completed: 500, total: 1000 }, 50],
    [{ completed: 999, total: 1000 }, 100],
    [{ completed: 29, total: 200 }, 15],
    [{ completed: 1, total: 3 }, 33],
    [{ completed: 2000, total: 1000 }, 100],
    [{ completed: 5, total: 0 }, undefined],
    [{ completed: null, total: 1000 }, undefined],
    [{ completed: 0, total: 1000 }, undefined],
    [{ completed: 10, total: null }, undefined],
  ])('percentage of %j is %s', (progress, expected) => {
    expect(pullPercent(progress)).toBe(expected);
  });
});
