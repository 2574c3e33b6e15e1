import { memo, useCallback, useEffect, useImperativeHandle, useRef, useState, type ReactNode, type Ref } from 'react';
import { SELF_MAP_CATEGORIES, type AppData, type DocumentUpdate, type SelfMapCategory, type SelfMapItem } from '../document/types';
import { usePlatform } from '../platform/PlatformContext';
import { Button, Card, TextArea } from '../shell/elements';
import { PageHeader } from '../shell/PageHeader';
import { revealInList } from '../shell/revealWhenDrawn';
import type { Navigate, Route } from '../shell/routes';
import { useTexts } from '../shell/texts';
import { useDestructiveStep } from '../shell/steps/StepsContext';
import { useLatestCallback } from '../shell/useLatestCallback';
import { VirtualList, type RevealTarget, type VirtualListHandle } from '../shell/VirtualList';
import { ItemCard } from './ItemCard';
import { mergeDuplicates, replaceSelfMapItems } from '../domain/selfMap';
import { mapViewOf, nextMapView } from './mapView';
import { addSelfMapItem, deleteSelfMapItem, updateSelfMapItem } from './updates';
import { deleteQuote, type CategoryFilter, type ItemGroup } from './view';

/** An item card's height before it is drawn (a card with a short text). */
const CARD_HEIGHT = 236;

export interface SelfMapPageProps {
  readonly data: AppData;
  readonly update: (change: DocumentUpdate) => void;
  readonly navigate: Navigate;
  /** Reaches any item of the map, drawn or not. */
  readonly ref?: Ref<VirtualListHandle>;
  /** An item to show when the page opens, with focus in its text. */
  readonly itemId?: string | undefined;
}

/** The editable map of hypotheses: add, filter, merge duplicates, edit and delete. */
export function SelfMapPage({ data, update, navigate, ref, itemId }: SelfMapPageProps) {
  const t = useTexts();
  const platform = usePlatform();
  const step = useDestructiveStep(update);
  const [filter, setFilter] = useState<CategoryFilter>('all');
  const items = data.selfMap.items;
  // The view drawn last time: a keystroke's view is worked out from it, and
  // the groups the keystroke did not touch are handed down unchanged.
  const [drawn, setDrawn] = useState(() => mapViewOf(items, filter));
  const view = nextMapView(drawn, items, filter);
  if (view !== drawn) setDrawn(view);
  const { groups, counts, duplicates } = view;
  const lists = useRef(new Map<SelfMapCategory, VirtualListHandle>());
  const revealItem = useCallback((id: string, focus?: RevealTarget) => {
    const category = items.find((item) => item.id === id)?.category;
    return category !== undefined && lists.current.get(category)?.revealItem(id, focus) === true;
  }, [items]);
  useImperativeHandle(ref, () => ({ revealItem }), [revealItem]);
  // Opened on one item (a search result): its card, focus in its text.
  const [target] = useState(itemId);
  const revealTarget = useLatestCallback((id: string) => revealItem(id, { selector: 'textarea' }));
  useEffect(() => (target === undefined ? undefined : revealInList(() => revealTarget(target))), [target, revealTarget]);

  // The cards get callbacks that stay the same between drawings, so a
  // keystroke draws only the card it changed.
  const onOpenSource = useLatestCallback((route: Route) => {
    navigate(route);
  });
  const onEdit = useCallback(
    (itemId: string, patch: { text: string } | { category: SelfMapCategory }) => {
      update((current) => updateSelfMapItem(current, itemId, patch, new Date()));
    },
    [update],
  );
  const onDelete = useCallback(
    (item: SelfMapItem) => {
      void (async () => {
        if (await platform.confirm(t.selfMap.deleteConfirm({ text: deleteQuote(item.text) }))) {
          await step('delete-item', (current) => deleteSelfMapItem(current, item.id, new Date()));
        }
      })();
    },
    [platform, t, step],
  );
  const { sessions, dialogs, dialogReports } = data;
  const renderCard = useCallback(
    (item: SelfMapItem) => (
      <ItemCard
        item={item}
        sessions={sessions}
        dialogs={dialogs}
        dialogReports={dialogReports}
        onEdit={onEdit}
        onDelete={onDelete}
        onOpenSource={onOpenSource}
      />
    ),
    [sessions, dialogs, dialogReports, onEdit, onDelete, onOpenSource],
  );
  const merge = async () => {
    if (await platform.confirm(t.selfMap.mergeConfirm({ count: duplicates }))) {
      // The merge runs on the list current when the user said yes.
      await step('merge', (current) => replaceSelfMapItems(current, mergeDuplicates(current.selfMap.items).items, new Date()));
    }
  };

  return (
    <div className="page-narrow selfmap-page">
      <PageHeader eyebrow={t.selfMap.eyebrow} title={t.selfMap.title} lead={t.selfMap.lead} />
      <AddItemForm
        onAdd={(category, text) => {
          update((current) => addSelfMapItem(current, { category, text }, new Date()));
        }}
      />
      <div className="filter-row" role="group" aria-label={t.selfMap.categoryLabel}>
        <FilterButton active={filter === 'all'} onClick={() => { setFilter('all'); }}>
          {`${t.selfMap.all} · ${items.length}`}
        </FilterButton>
        {counts.map(({ category, count }) => (
          <FilterButton key={category} active={filter === category} onClick={() => { setFilter(category); }}>
            {`${t.categories[category]} · ${count}`}
          </FilterButton>
        ))}
      </div>
      {duplicates > 0 && (
        <Card className="notice-card duplicate-notice">
          <div className="action-row spread">
            <p>{t.selfMap.duplicates({ count: duplicates })}</p>
            <Button variant="secondary" size="sm" onClick={() => void merge()}>
              {t.selfMap.merge}
            </Button>
          </div>
        </Card>
      )}
      {groups.length === 0 ? (
        <Card className="empty-map">
          <p className="muted">{t.selfMap.empty}</p>
        </Card>
      ) : (
        groups.map((group) => (
          <GroupSection
            key={group.category}
            group={group}
            title={t.categories[group.category]}
            renderCard={renderCard}
            listRef={(handle: VirtualListHandle | null) => {
              if (handle === null) lists.current.delete(group.category);
              else lists.current.set(group.category, handle);
            }}
          />
        ))
      )}
    </div>
  );
}

const itemId = (item: SelfMapItem) => item.id;

interface GroupSectionProps {
  readonly group: ItemGroup;
  readonly title: string;
  readonly renderCard: (item: SelfMapItem) => ReactNode;
  readonly listRef: (handle: VirtualListHandle | null) => void;
}

/** One category's heading and cards; drawn again only when its own items change. */
const GroupSection = memo(
  function GroupSection({ group, title, renderCard, listRef }: GroupSectionProps) {
    return (
      <section className="stack compact item-group" aria-labelledby={`group-${group.category}`}>
        <h3 id={`group-${group.category}`} className="group-heading">
          {title}
        </h3>
        <VirtualList
          ref={listRef}
          items={group.items}
          itemKey={itemId}
          renderItem={renderCard}
          estimateSize={CARD_HEIGHT}
          className="stack compact item-list"
        />
      </section>
    );
  },
  // The list's handle goes to the same place whichever function carries it.
  (before, after) => before.group === after.group && before.title === after.title && before.renderCard === after.renderCard,
);

function FilterButton({ active, onClick, children }: { active: boolean; onClick: () => void; children: string }) {
  return (
    <Button variant={active ? 'primary' : 'ghost'} size="sm" aria-pressed={active} onClick={onClick}>
      {children}
    </Button>
  );
}

function AddItemForm({ onAdd }: { onAdd: (category: SelfMapCategory, text: string) => void }) {
  const t = useTexts();
  const [category, setCategory] = useState<SelfMapCategory>('open_question');
  const [text, setText] = useState('');
  return (
    <Card className="selfmap-add">
      <div className="selfmap-add-form">
        <select
          aria-label={t.selfMap.categoryLabel}
          value={category}
          onChange={(event) => {
            setCategory(event.target.value as SelfMapCategory);
          }}
        >
          {SELF_MAP_CATEGORIES.map((value) => (
            <option key={value} value={value}>
              {t.categories[value]}
            </option>
          ))}
        </select>
        <TextArea
          rows={2}
          value={text}
          placeholder={t.selfMap.placeholder}
          aria-label={t.selfMap.placeholder}
          onChange={(event) => {
            setText(event.target.value);
          }}
        />
        <Button
          disabled={text.trim() === ''}
          onClick={() => {
            onAdd(category, text);
            setText('');
          }}
        >
          {t.common.add}
        </Button>
      </div>
    </Card>
  );
}
