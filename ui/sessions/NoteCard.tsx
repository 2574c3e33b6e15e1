import { memo } from 'react';
import type { DocumentUpdate, SelfMapItem, SelfMapSuggestion, SessionEntry } from '../document/types';
import { formatDateTime } from '../i18n/dates';
import { usePlatform } from '../platform/PlatformContext';
import { addSuggestion, isOnSelfMap } from '../domain/selfMap';
import { Button, Card } from '../shell/elements';
import { useTexts } from '../shell/texts';
import { useDestructiveStep } from '../shell/steps/StepsContext';
import { deleteSessionEntry } from './updates';

export interface NoteCardProps {
  readonly entry: SessionEntry;
  /** The Self Map's items, to tell which suggestions are already on it. */
  readonly items: readonly SelfMapItem[];
  readonly update: (change: DocumentUpdate) => void;
}

/** One stored note with its reflection and suggestions; drawn again only when they or the map change. */
export const NoteCard = memo(function NoteCard({ entry, items, update }: NoteCardProps) {
  const t = useTexts();
  const platform = usePlatform();
  const step = useDestructiveStep(update);
  const suggestions = entry.suggestedItems ?? [];
  const createdAt = formatDateTime(t.locale, new Date(entry.createdAt));
  const remove = async () => {
    if (await platform.confirm(t.sessions.deleteConfirm)) await step('delete-note', (current) => deleteSessionEntry(current, entry.id));
  };
  return (
    <Card className="note-card" aria-label={createdAt} data-entry={entry.id}>
      <div className="stack compact">
        <p className="muted">{createdAt}</p>
        {/* Focused when a search result opens the note. */}
        <p className="preserve-lines note-content" tabIndex={-1} data-note-part="note">{entry.content}</p>
        {entry.aiReflection !== undefined && entry.aiReflection !== '' && (
          <div className="reflection" tabIndex={-1} data-note-part="reflection">
            <h4>{t.sessions.reflectionTitle}</h4>
            <p className="preserve-lines">{entry.aiReflection}</p>
          </div>
        )}
        {suggestions.length > 0 && (
          <div className="suggestions">
            <h4>{t.sessions.suggestionsTitle}</h4>
            {suggestions.map((suggestion, index) => (
              <SuggestionRow
                // Suggestions have no id; their place in the stored list never changes.
                key={index}
                suggestion={suggestion}
                added={isOnSelfMap(items, suggestion)}
                update={update}
              />
            ))}
          </div>
        )}
        <div className="action-row right">
          <Button variant="danger" size="sm" onClick={() => void remove()}>
            {t.sessions.deleteNote}
          </Button>
        </div>
      </div>
    </Card>
  );
});

interface SuggestionRowProps {
  readonly suggestion: SelfMapSuggestion;
  readonly added: boolean;
  readonly update: (change: DocumentUpdate) => void;
}

function SuggestionRow({ suggestion, added, update }: SuggestionRowProps) {
  const t = useTexts();
  const category = t.categories[suggestion.category];
  return (
    <div className="suggestion-row action-row spread">
      <p>
        <strong>{category}</strong>: {suggestion.text}
      </p>
      <Button
        variant="secondary"
        size="sm"
        disabled={added}
        aria-label={`${added ? t.sessions.added : t.common.add}: ${category}: ${suggestion.text}`}
        onClick={() => {
          const now = new Date();
          update((current) => addSuggestion(current, suggestion, now));
        }}
      >
        {added ? t.sessions.added : t.common.add}
      </Button>
    </div>
  );
}
