import { useCallback, useMemo } from 'react';
import type { AppData, DialogImport } from '../../document/types';
import { Button, Card } from '../../shell/elements';
import { useTexts } from '../../shell/texts';
import { VirtualList } from '../../shell/VirtualList';
import { reportCounts, statsLine } from './screenLogic';

/** A row's height before it is drawn. */
const ROW_HEIGHT = 52;

const dialogId = (dialog: DialogImport) => dialog.id;

/** Every stored dialog, newest first, with open and delete. */
export function SavedDialogsCard(props: {
  data: AppData;
  onOpen: (dialog: DialogImport) => void;
  onDelete: (dialog: DialogImport) => void;
}) {
  const texts = useTexts();
  const { data, onOpen, onDelete } = props;
  const counts = useMemo(() => reportCounts(data.dialogReports), [data.dialogReports]);
  const renderRow = useCallback(
    (dialog: DialogImport) => (
      <div className="suggestion-row action-row spread" data-dialog-id={dialog.id}>
        <div>
          <strong><bdi>{dialog.title}</bdi></strong>
          <br />
          <small className="stats-line">{statsLine(dialog, counts.get(dialog.id) ?? 0, texts)}</small>
        </div>
        <div className="action-row">
          <Button variant="secondary" size="sm" onClick={() => { onOpen(dialog); }}>{texts.common.open}</Button>
          <Button variant="danger" size="sm" onClick={() => { onDelete(dialog); }}>{texts.common.delete}</Button>
        </div>
      </div>
    ),
    [counts, texts, onOpen, onDelete],
  );
  if (data.dialogs.length === 0) return null;
  return (
    <Card className="saved-dialogs stack compact">
      <h3>{texts.dialogs.savedTitle}</h3>
      <VirtualList items={data.dialogs} itemKey={dialogId} renderItem={renderRow} estimateSize={ROW_HEIGHT} className="stack compact dialog-rows" />
    </Card>
  );
}
