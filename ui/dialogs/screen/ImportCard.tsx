import { useId, type ChangeEvent } from 'react';
import { usePlatform } from '../../platform/PlatformContext';
import { Button, Card, TextArea } from '../../shell/elements';
import { useTexts } from '../../shell/texts';
import { fileSizeProblem, fileTextProblem, titleFromFileName } from './screenLogic';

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
      <label className="field-label" htmlFor={`${id}-paste`}>{t.pasteLabel}</label>
      <TextArea
        id={`${id}-paste`}
        name="paste"
        rows={12}
        placeholder={t.pastePlaceholder}
        value={fields.paste}
        onChange={(event) => { onChange({ paste: event.currentTarget.value }); }}
      />
      <div className="action-row">
        <Button disabled={fields.paste.trim() === ''} onClick={props.onParse}>{t.parse}</Button>
      </div>
      {fields.error !== '' && <p className="error" role="alert">{fields.error}</p>}
    </Card>
  );
}
