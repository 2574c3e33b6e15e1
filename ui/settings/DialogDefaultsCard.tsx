import type { Settings } from '../document/types';
import { Card, Field } from '../shell/elements';
import { useTexts } from '../shell/texts';
import { retentionChoices } from './modelChoice';

type DialogSwitch = 'anonymizeDialogNames' | 'deleteRawDialogsAfterAnalysis' | 'redactDialogs';

export interface DialogDefaultsCardProps {
  readonly settings: Settings;
  readonly change: <Key extends keyof Settings>(key: Key, value: Settings[Key]) => void;
}

/** Defaults for dialogs imported from now on, and how long their messages are kept. */
export function DialogDefaultsCard({ settings, change }: DialogDefaultsCardProps) {
  const t = useTexts().settings;
  const switches: readonly { readonly key: DialogSwitch; readonly label: string }[] = [
    { key: 'anonymizeDialogNames', label: t.anonymize },
    { key: 'deleteRawDialogsAfterAnalysis', label: t.dropRaw },
    { key: 'redactDialogs', label: t.redact },
  ];
  return (
    <Card className="stack" data-card="dialogs">
      <h3>{t.dialogTitle}</h3>
      {switches.map(({ key, label }) => (
        <label key={key} className="check-row">
          <input
            type="checkbox"
            checked={settings[key]}
            onChange={(event) => {
              change(key, event.target.checked);
            }}
          />
          <span>{label}</span>
        </label>
      ))}
      <Field label={t.retentionLabel}>
        {(id) => (
          <select
            id={id}
            value={settings.dialogRetentionDays}
            onChange={(event) => {
              change('dialogRetentionDays', Number(event.target.value));
            }}
          >
            {retentionChoices(settings.dialogRetentionDays).map((days) => (
              <option key={days} value={days}>
                {days > 0 ? t.retentionDays({ days }) : t.retentionForever}
              </option>
            ))}
          </select>
        )}
      </Field>
      <p className="muted">{t.retentionHint}</p>
    </Card>
  );
}
