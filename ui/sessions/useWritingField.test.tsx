// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LONG_WRITING, LONG_WRITING_PAUSE_MS, useWritingField } from './useWritingField';

const saved: string[] = [];

function Composer() {
  const { ref, onInput, hasWriting, read, clear } = useWritingField();
  return (
    <>
      <textarea ref={ref} aria-label="note" onInput={onInput} />
      <button
        disabled={!hasWriting}
        onClick={() => {
          saved.push(read());
          clear();
        }}
      >
        save
      </button>
    </>
  );
}

const type = (text: string) => {
  fireEvent.input(screen.getByLabelText('note'), { target: { value: text } });
};
const saveButton = () => screen.getByRole<HTMLButtonElement>('button', { name: 'save' });

describe('the field a note is written in', () => {
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    saved.length = 0;
  });

  it('offers saving as soon as a short text holds more than white space, and saves it trimmed', () => {
    render(<Composer />);
    type('   ');
    expect(saveButton().disabled).toBe(true);
    type('  a thought ');
    expect(saveButton().disabled).toBe(false);
    fireEvent.click(saveButton());
    expect(saved).toEqual(['a thought']);
    expect(screen.getByLabelText<HTMLTextAreaElement>('note').value).toBe('');
    expect(saveButton().disabled).toBe(true);
  });

  it('reads a long text after a pause in typing, and always in full when it is saved', () => {
    vi.useFakeTimers();
    render(<Composer />);
    const long = 'x'.repeat(LONG_WRITING);
    type(long);
    expect(saveButton().disabled).toBe(false);
    // Emptied while long: seen once typing pauses.
    type(' ');
    expect(saveButton().disabled).toBe(false);
    act(() => { vi.advanceTimersByTime(LONG_WRITING_PAUSE_MS); });
    expect(saveButton().disabled).toBe(true);
    type(`${long}y`);
    fireEvent.click(saveButton());
    expect(saved).toEqual([`${long}y`]);
  });
});
