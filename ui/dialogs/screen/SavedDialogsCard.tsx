import type { AppData, DialogImport } from '../../document/types';
import { Button, Card } from '../../shell/elements';
import { useTexts } from '../../shell/texts';
import { reportsOf, statsLine } from './screenLogic';

/** Every stored dialog, newest first, with open and delete. */
export function SavedDialogsCard(props: {
  data: AppData;
  onOpen: (dialog: DialogImport) => void;
  onDelete: (dialog: DialogImport) => void;
}) {
  const texts = useTexts();
  if (props.data.dialogs.length === 0) return null;
  return (
    <Card className="saved-dialogs stack compact">
      <h3>{texts.dialogs.savedTitle}</h3>
      {props.data.dialogs.map((dialog) => (
        <div key={dialog.id} className="suggestion-row action-row spread" data-dialog-id={dialog.id}>
          <div>
            <strong><bdi>{dialog.title}</bdi></strong>
            <br />
            <small className="stats-line">{statsLine(dialog, reportsOf(props.data, dialog.id).length, texts)}</small>
          </div>
          <div className="action-row">
            <Button variant="secondary" size="sm" onClick={() => { props.onOpen(dialog); }}>{texts.common.open}</Button>
            <Button variant="danger" size="sm" onClick={() => { props.onDelete(dialog); }}>{texts.common.delete}</Button>
          </div>
        </div>
      ))}
    </Card>
  );
}
