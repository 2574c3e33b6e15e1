import type { Settings } from '../document/types';
import { MODEL_CATALOG } from '../model/catalog';
import { ModelStatusBlock } from './ModelStatusBlock';
import { Card, Field } from '../shell/elements';
import { useTexts } from '../shell/texts';
import { catalogCaption, catalogEntry, CUSTOM_MODEL_CHOICE, modelChoice, tagForChoice } from './modelChoice';

export interface ProviderCardProps {
  readonly settings: Settings;
  readonly desktop: boolean;
  readonly change: <Key extends keyof Settings>(key: Key, value: Settings[Key]) => void;
}

/** Provider, endpoint and model, with the status of the model entered. */
export function ProviderCard({ settings, desktop, change }: ProviderCardProps) {
  const t = useTexts().settings;
  const entry = catalogEntry(settings.ollamaModel);
  return (
    <Card className="stack" data-card="provider">
      <h3>{t.providerTitle}</h3>
      <Field label={t.providerLabel}>
        {(id) => (
          <select
            id={id}
            value={settings.provider}
            onChange={(event) => {
              change('provider', event.target.value);
            }}
          >
            <option value="mock">{t.providerMock}</option>
            <option value="ollama">{t.providerOllama}</option>
          </select>
        )}
      </Field>
      <Field label={t.endpointLabel}>
        {(id) => (
          <input
            id={id}
            className="input"
            value={settings.ollamaEndpoint}
            spellCheck={false}
            onChange={(event) => {
              change('ollamaEndpoint', event.target.value);
            }}
          />
        )}
      </Field>
      <Field label={t.modelLabel}>
        {(id) => (
          <select
            id={id}
            value={modelChoice(settings.ollamaModel)}
            onChange={(event) => {
              change('ollamaModel', tagForChoice(event.target.value));
            }}
          >
            {MODEL_CATALOG.map((option) => (
              <option key={option.tag} value={option.tag}>
                {catalogCaption(option)}
              </option>
            ))}
            <option value={CUSTOM_MODEL_CHOICE}>{t.customModel}</option>
          </select>
        )}
      </Field>
      {entry ? (
        <p className="muted model-note">{t.modelNote({ note: t.modelNotes[entry.note], tag: entry.tag })}</p>
      ) : (
        <Field label={t.modelTagLabel}>
          {(id) => (
            <input
              id={id}
              className="input"
              value={settings.ollamaModel}
              placeholder={t.modelTagPlaceholder}
              spellCheck={false}
              onChange={(event) => {
                change('ollamaModel', event.target.value);
              }}
            />
          )}
        </Field>
      )}
      <ModelStatusBlock endpoint={settings.ollamaEndpoint} model={settings.ollamaModel} />
      {!desktop && <p className="muted">{t.browserOllamaHint}</p>}
    </Card>
  );
}
