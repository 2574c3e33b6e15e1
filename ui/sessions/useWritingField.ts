// The text being written lives in its text area, not in React state: a
// controlled field hands the whole text to React and back on every
// keystroke, which stalls typing once a note reaches a megabyte. The page
// keeps only whether there is something to save, read from the field at
// once while the text is short and after a pause in typing once it is long.

import { useEffect, useRef, useState, type RefObject } from 'react';

/** From this length on, the field is read after a pause in typing rather than on every key. */
export const LONG_WRITING = 20_000;
export const LONG_WRITING_PAUSE_MS = 250;

export interface WritingField {
  readonly ref: RefObject<HTMLTextAreaElement | null>;
  readonly onInput: (event: { readonly currentTarget: HTMLTextAreaElement }) => void;
  /** Whether the field holds more than white space (as of the last read). */
  readonly hasWriting: boolean;
  /** The text written, trimmed, read now. */
  readonly read: () => string;
  readonly clear: () => void;
}

export function useWritingField(): WritingField {
  const ref = useRef<HTMLTextAreaElement>(null);
  const [hasWriting, setHasWriting] = useState(false);
  const length = useRef(0);
  const pause = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => { clearTimeout(pause.current); }, []);

  const check = (field: HTMLTextAreaElement) => {
    const text = field.value;
    length.current = text.length;
    setHasWriting(text.trim() !== '');
  };
  return {
    ref,
    hasWriting,
    onInput: (event) => {
      const field = event.currentTarget;
      clearTimeout(pause.current);
      if (length.current < LONG_WRITING) check(field);
      else pause.current = setTimeout(() => { check(field); }, LONG_WRITING_PAUSE_MS);
    },
    read: () => {
      const field = ref.current;
      if (field === null) return '';
      check(field);
      return field.value.trim();
    },
    clear: () => {
      clearTimeout(pause.current);
      if (ref.current !== null) ref.current.value = '';
      length.current = 0;
      setHasWriting(false);
    },
  };
}
