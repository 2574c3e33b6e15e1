import { useEffect, useId, useMemo, useRef, type ChangeEvent, type ClipboardEvent } from 'react';
import { usePlatform } from '../../platform/PlatformContext';
import { Button, Card, TextArea } from '../../shell/elements';
import { useTexts } from '../../shell/texts';
import { formatCount } from '../insights/format';
import { fileSizeProblem, fileTextProblem, isLongPaste, lineCount, titleFromFileName } from './screenLogic';

export interface ImportFields {
  readonly title: string;
  readonly paste: string;
  readonly error: string;
}

/** The title, the file chooser and the paste field; parsing is the screen's. */
export function ImportCard(props: {
  fields: ImportFields;
  onChange: (change: Partial<ImportFields>) => void;
  onParse: () => void;
}) {
  const texts = useTexts();
  const t = texts.dialogs;
  const platform = usePlatform();
  const id = useId();
  const { fields, onChange } = props;
  const long = isLongPaste(fields.paste);
  const longSize = useMemo(
    () => (long ? { lines: formatCount(lineCount(fields.paste), texts.locale), characters: formatCount(fields.paste.length, texts.locale) } : undefined),
    [long, fields.paste, texts.locale],
  );
  // Where the keyboard was goes on with the field's replacement: the clear
  // button for a long text, the text area again once it is cleared.
  const focusAfterSwitch = useRef(false);
  const clearButton = useRef<HTMLButtonElement>(null);
  const pasteField = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    if (!focusAfterSwitch.current) return;
    focusAfterSwitch.current = false;
    (long ? clearButton.current : pasteField.current)?.focus();
  }, [long]);

  /** A change in the text area, which has the keyboard. */
  function changePaste(paste: string) {
    if (isLongPaste(paste)) focusAfterSwitch.current = true;
    onChange({ paste });
  }

  function clearPaste() {
    focusAfterSwitch.current = true;
    onChange({ paste: '' });
  }

  /** A paste that makes the text long goes straight into the state, never into the text area. */
  function paste(event: ClipboardEvent<HTMLTextAreaElement>) {
    const field = event.currentTarget;
    const pasted = event.clipboardData.getData('text/plain');
    const next = field.value.slice(0, field.selectionStart) + pasted + field.value.slice(field.selectionEnd);
    if (!isLongPaste(next)) return;
    event.preventDefault();
    changePaste(next);
  }

  async function chooseFile(event: ChangeEvent<HTMLInputElement>) {
    const input = event.currentTarget;
    const file = input.files?.[0];
    // A cancelled chooser leaves everything as it was.
    if (!file) return;
    const tooLarge = fileSizeProblem(file.size, texts);
    if (tooLarge !== undefined) {
      onChange({ error: tooLarge });
      return;
    }
    let text: string;
    try {
      text = await platform.readFileAsText(file);
    } catch {
      onChange({ error: t.fileReadError });
      return;
    }
    const problem = fileTextProblem(text, texts);
    onChange(problem === undefined ? { title: titleFromFileName(file.name), paste: text, error: '' } : { error: problem });
  }

  return (
    <Card className="import-card stack compact">
      <h3>{t.importTitle}</h3>
      <label className="field-label" htmlFor={`${id}-title`}>{t.titleLabel}</label>
      <input
        id={`${id}-title`}
        className="input"
        name="title"
        value={fields.title}
        onChange={(event) => { onChange({ title: event.currentTarget.value }); }}
      />
      <label className="field-label" htmlFor={`${id}-file`}>{t.fileLabel}</label>
      <input
        id={`${id}-file`}
        className="input"
        type="file"
        name="file"
        accept=".txt,.json,text/plain,application/json"
        onChange={(event) => { void chooseFile(event); }}
      />
      {longSize !== undefined ? (
        <>
          <span className="field-label" id={`${id}-paste-label`}>{t.pasteLabel}</span>
          <div className="long-paste" role="group" aria-labelledby={`${id}-paste-label`}>
            <p>{t.longPaste(longSize)}</p>
            <Button ref={clearButton} variant="ghost" size="sm" onClick={clearPaste}>{t.clearPaste}</Button>
          </div>
        </>
      ) : (
        <>
          <label className="field-label" htmlFor={`${id}-paste`}>{t.pasteLabel}</label>
          <TextArea
            ref={pasteField}
            id={`${id}-paste`}
            name="paste"
            rows={12}
            placeholder={t.pastePlaceholder}
            value={fields.paste}
            onPaste={paste}
            onChange={(event) => { changePaste(event.currentTarget.value); }}
          />
        </>
      )}
      <div className="action-row">
        <Button disabled={fields.paste.trim() === ''} onClick={props.onParse}>{t.parse}</Button>
      </div>
      {fields.error !== '' && <p className="error" role="alert">{fields.error}</p>}
    </Card>
  );
}

