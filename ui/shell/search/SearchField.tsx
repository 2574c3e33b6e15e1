import type { KeyboardEvent, Ref } from 'react';
import { useTexts } from '../texts';

export interface SearchFieldProps {
  readonly value: string;
  /** The results' id while they are shown. */
  readonly resultsId: string | undefined;
  readonly inputRef: Ref<HTMLInputElement>;
  readonly onChange: (text: string) => void;
  /** Enter: show the results again. */
  readonly onSubmit: () => void;
  readonly onKeyDown: (event: KeyboardEvent<HTMLInputElement>) => void;
}

/** The one search field of the frame, at the top of the sidebar. */
export function SearchField({ value, resultsId, inputRef, onChange, onSubmit, onKeyDown }: SearchFieldProps) {
  const t = useTexts().search;
  return (
    <form
      role="search"
      className="search-box"
      aria-label={t.label}
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit();
      }}
    >
      <input
        ref={inputRef}
        type="search"
        className="input search-input"
        value={value}
        placeholder={t.placeholder}
        aria-label={t.label}
        aria-controls={resultsId}
        aria-keyshortcuts="Control+K /"
        // Nothing typed here is remembered by the browser.
        autoComplete="off"
        spellCheck={false}
        maxLength={10_000}
        onChange={(event) => {
          onChange(event.target.value);
        }}
        onKeyDown={onKeyDown}
      />
    </form>
  );
}
