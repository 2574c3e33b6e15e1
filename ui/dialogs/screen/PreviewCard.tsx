import { useId, type ReactNode } from 'react';
import { isolateDirection } from '../../common/bidi';
import { DIALOG_FOCUS_KEYS, type DialogFocus, type DialogImport } from '../../document/types';
import { Button, Card } from '../../shell/elements';
import { useTexts } from '../../shell/texts';
import { DateOrderQuestion, type AnsweredOrder } from '../insights/DateOrderQuestion';
import { asksForDateOrder } from '../insights/importSummary';
import { ImportReportView } from '../insights/ImportReportView';
import { neutralName } from '../participants';
import { participantName } from '../report/evidenceEntries';
import { redactionLine } from './screenLogic';

const PREVIEWED_MESSAGES = 8;

export interface PreviewCardProps {
  readonly preview: DialogImport;
  readonly focus: readonly DialogFocus[];
  /** The analyse button's label while an analysis runs, else undefined. */
  readonly analysing: string | undefined;
  /** While the shown dialog itself is being analysed, it is not changed or saved. */
  readonly locked: boolean;
  /** Stops the analysis of this dialog; shown while it runs. */
  readonly stopButton?: ReactNode;
  readonly onChooseParticipant: (participantId: string) => void;
  readonly onToggleFocus: (key: DialogFocus) => void;
  readonly onSave: () => void;
  readonly onAnalyse: () => void;
  readonly onAnswerDateOrder: (order: AnsweredOrder) => void;
}

/** A dialog not yet written: what was read, who the user is, and what to look at. */
export function PreviewCard(props: PreviewCardProps) {
  const texts = useTexts();
  const t = texts.dialogs;
  const id = useId();
  const { preview } = props;
  const redaction = redactionLine(preview, texts);
  const chosen = preview.userParticipantId ?? '';
  return (
    <Card className="preview-card stack compact">
      <h3>{t.previewTitle}</h3>
      <p className="preview-stats">
        {t.stats({ messages: preview.parsedMessages.length, participants: preview.participants.length })}
        {' · '}
        {t.parserLabel({ parser: preview.sourceType })}
      </p>
      {redaction !== undefined && <p className="muted redaction-line">{redaction}</p>}
      <ImportReportView dialog={preview} anonymize={false} />
      {asksForDateOrder(preview.importReport) && <DateOrderQuestion dialog={preview} onAnswer={props.onAnswerDateOrder} />}
      <label className="field-label" htmlFor={`${id}-user`}>{t.whoIsYou}</label>
      <select
        id={`${id}-user`}
        name="participant"
        value={chosen}
        disabled={props.locked}
        onChange={(event) => { props.onChooseParticipant(event.currentTarget.value); }}
      >
        <option value="">{t.selectParticipant}</option>
        {preview.participants.map((participant, position) => (
          <option key={participant.id} value={participant.id}>
            {isolateDirection(participant.displayName)} / {neutralName(participant, position, texts)}
          </option>
        ))}
      </select>
      <span className="field-label">{t.focusLabel}</span>
      <div className="filter-row" role="group" aria-label={t.focusLabel}>
        {DIALOG_FOCUS_KEYS.map((key) => {
          const on = props.focus.includes(key);
          return (
            <Button key={key} size="sm" variant={on ? 'primary' : 'ghost'} aria-pressed={on} data-focus={key} onClick={() => { props.onToggleFocus(key); }}>
              {texts.focus[key]}
            </Button>
          );
        })}
      </div>
      <div className="preview-list">
        {preview.parsedMessages.slice(0, PREVIEWED_MESSAGES).map((message) => (
          <div key={message.id} className="preview-line">
            <strong><bdi>{participantName(preview, message.participantId, false, texts)}</bdi></strong>
            <bdi className="preserve-lines">{message.text}</bdi>
          </div>
        ))}
      </div>
      <div className="action-row">
        <Button variant="secondary" disabled={props.locked} onClick={props.onSave}>{t.saveOnly}</Button>
        <Button className="analyse-button" disabled={chosen === '' || props.analysing !== undefined} onClick={props.onAnalyse}>
          {props.analysing ?? t.analyze}
        </Button>
        {props.stopButton}
      </div>
    </Card>
  );
}
