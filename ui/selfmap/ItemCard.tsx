import { memo } from 'react';
import {
  SELF_MAP_CATEGORIES,
  type DialogImport,
  type DialogReport,
  type SelfMapCategory,
  type SelfMapItem,
  type SessionDefinition,
} from '../document/types';
import { Button, Card, TextArea } from '../shell/elements';
import type { Navigate } from '../shell/routes';
import { useTexts } from '../shell/texts';
import { provenanceOf } from './view';

interface CardContext {
  // The sources are passed one by one, so typing (which changes only the map) keeps them equal.
  readonly sessions: readonly SessionDefinition[];
  readonly dialogs: readonly DialogImport[];
  readonly dialogReports: readonly DialogReport[];
  readonly onEdit: (itemId: string, patch: { text: string } | { category: SelfMapCategory }) => void;
  readonly onDelete: (item: SelfMapItem) => void;
  readonly onOpenSource: Navigate;
}

export interface ItemCardProps extends CardContext {
  readonly item: SelfMapItem;
}

/**
 * One editable hypothesis. Memoised: a keystroke in one card changes only that
 * item, so the other cards of a large map are not drawn again.
 */
export const ItemCard = memo(function ItemCard(props: ItemCardProps) {
  const { item, onEdit, onDelete, onOpenSource } = props;
  const t = useTexts();
  const categoryName = t.categories[item.category];
  return (
    <Card className="item-card" data-item={item.id}>
      <div className="stack compact">
        <div className="action-row spread">
          <select
            className="category-select"
            aria-label={t.selfMap.categoryLabel}
            value={item.category}
            onChange={(event) => {
              onEdit(item.id, { category: event.target.value as SelfMapCategory });
            }}
          >
            {SELF_MAP_CATEGORIES.map((category) => (
              <option key={category} value={category}>
                {t.categories[category]}
              </option>
            ))}
          </select>
          <span className="muted">{t.common.confidence({ level: t.confidence[item.confidence ?? 'low'] })}</span>
        </div>
        <TextArea
          rows={3}
          aria-label={categoryName}
          value={item.text}
          onChange={(event) => {
            onEdit(item.id, { text: event.target.value });
          }}
        />
        <div className="action-row spread">
          <Provenance {...props} onOpenSource={onOpenSource} />
          <Button
            variant="danger"
            size="sm"
            onClick={() => {
              onDelete(item);
            }}
          >
            {t.common.delete}
          </Button>
        </div>
      </div>
    </Card>
  );
});

function Provenance({ item, sessions, dialogs, dialogReports, onOpenSource }: ItemCardProps) {
  const t = useTexts();
  const provenance = provenanceOf(item, { sessions, dialogs, dialogReports }, t);
  switch (provenance.kind) {
    case 'session':
      return (
        <Button variant="ghost" size="sm" onClick={() => { onOpenSource({ name: 'sessions', sessionId: provenance.sessionId }); }}>
          {t.selfMap.fromSession({ title: provenance.title })}
        </Button>
      );
    case 'report':
      return (
        <Button variant="ghost" size="sm" onClick={() => { onOpenSource({ name: 'dialogs', reportId: provenance.reportId }); }}>
          {t.selfMap.fromReport({ title: provenance.title })}
        </Button>
      );
    case 'deletedReport':
      return <span className="muted">{t.selfMap.fromDeletedReport}</span>;
    case 'own':
      return <span className="muted">{t.selfMap.ownItem}</span>;
    case 'none':
      // Keeps the delete button at the end of the row.
      return <span />;
  }
}
