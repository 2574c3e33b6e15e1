import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import { SELF_MAP_CATEGORIES, type AppData, type DocumentUpdate, type SelfMapCategory, type SelfMapItem } from '../document/types';
import { usePlatform } from '../platform/PlatformContext';
import { Button, Card, TextArea } from '../shell/elements';
import { PageHeader } from '../shell/PageHeader';
import type { Navigate, Route } from '../shell/routes';
import { useTexts } from '../shell/texts';
import { ItemBlockView } from './ItemCard';
import { countDuplicates, mergeDuplicates } from './selfMap';
import { addSelfMapItem, deleteSelfMapItem, replaceSelfMapItems, updateSelfMapItem } from './updates';
import { categoryCounts, deleteQuote, itemBlocks, visibleGroups, type CategoryFilter } from './view';

export interface SelfMapPageProps {
  readonly data: AppData;
  readonly update: (change: DocumentUpdate) => void;
  readonly navigate: Navigate;
}

/** The editable map of hypotheses: add, filter, merge duplicates, edit and delete. */
export function SelfMapPage({ data, update, navigate }: SelfMapPageProps) {
  const t = useTexts();
  const platform = usePlatform();
  const [filter, setFilter] = useState<CategoryFilter>('all');
  const items = data.selfMap.items;
  const duplicates = countDuplicates(items);
  const groups = visibleGroups(items, filter);
  // The blocks drawn last time, so unchanged ones are handed down as the same arrays.
  const [drawnBlocks] = useState(() => new Map<string, readonly SelfMapItem[]>());

  // The cards get callbacks that stay the same between drawings, so a
  // keystroke draws only the card it changed.
  const latestNavigate = useRef(navigate);
  useLayoutEffect(() => {
    latestNavigate.current = navigate;
  });
  const onOpenSource = useCallback((route: Route) => {
    latestNavigate.current(route);
  }, []);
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
          update((current) => deleteSelfMapItem(current, item.id, new Date()));
        }
      })();
    },
    [platform, t, update],
  );
  const merge = async () => {
    if (await platform.confirm(t.selfMap.mergeConfirm({ count: duplicates }))) {
      // The merge runs on the list current when the user said yes.
      update((current) => replaceSelfMapItems(current, mergeDuplicates(current.selfMap.items).items, new Date()));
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
        {categoryCounts(items).map(({ category, count }) => (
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
          <section key={group.category} className="stack compact item-group" aria-labelledby={`group-${group.category}`}>
            <h3 id={`group-${group.category}`} className="group-heading">
              {t.categories[group.category]}
            </h3>
            {itemBlocks(group, drawnBlocks).map((block) => (
              <ItemBlockView
                key={block.key}
                items={block.items}
                sessions={data.sessions}
                dialogs={data.dialogs}
                dialogReports={data.dialogReports}
                onEdit={onEdit}
                onDelete={onDelete}
                onOpenSource={onOpenSource}
              />
            ))}
          </section>
        ))
      )}
    </div>
  );
}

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
