import { useEffect, useRef } from 'react';
import type { DialogImport } from '../../document/types';
import { Button, Card } from '../../shell/elements';
import { revealWhenDrawn } from '../../shell/revealWhenDrawn';
import { useTexts } from '../../shell/texts';
import { participantName } from '../report/evidenceEntries';

/** Messages shown on each side of the one opened. */
const NEIGHBOURS = 5;

export interface MessageContextProps {
  readonly dialog: DialogImport;
  readonly messageId: string;
  readonly anonymize: boolean;
  readonly onClose: () => void;
}

/**
 * One message of a stored dialog among its neighbours, as a search result
 * opens it: numbered by place, names as in reports, the message itself
 * marked and focused.
 */
export function MessageContext({ dialog, messageId, anonymize, onClose }: MessageContextProps) {
  const texts = useTexts();
  const t = texts.search;
  const list = useRef<HTMLOListElement>(null);
  const index = dialog.parsedMessages.findIndex((message) => message.id === messageId);
  useEffect(() => revealWhenDrawn(() => list.current?.querySelector<HTMLElement>('[aria-current="true"]')), [messageId]);
  if (index < 0) return null;
  const first = Math.max(0, index - NEIGHBOURS);
  const shown = dialog.parsedMessages.slice(first, index + NEIGHBOURS + 1);
  return (
    <Card className="message-context stack compact" aria-labelledby="message-context-title">
      <div className="action-row spread">
        <h3 id="message-context-title">{t.contextTitle}</h3>
        <Button variant="ghost" size="sm" onClick={onClose}>{t.closeContext}</Button>
      </div>
      <p className="muted"><bdi>{dialog.title}</bdi></p>
      <ol ref={list} className="evidence-context" start={first + 1}>
        {shown.map((message, offset) => {
          const cited = first + offset === index;
          return (
            <li
              key={message.id}
              value={first + offset + 1}
              className={cited ? 'cited' : undefined}
              aria-current={cited ? 'true' : undefined}
              tabIndex={cited ? -1 : undefined}
              data-message-id={message.id}
            >
              {message.timestamp !== undefined && <span className="muted"><bdi>{message.timestamp}</bdi> · </span>}
              <strong><bdi>{participantName(dialog, message.participantId, anonymize, texts)}</bdi></strong>
              {': '}
              <bdi className="preserve-lines">{message.text}</bdi>
            </li>
          );
        })}
      </ol>
    </Card>
  );
}
