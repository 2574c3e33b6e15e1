import { useId } from 'react';
import type { DialogImport } from '../../document/types';
import { useTexts } from '../../shell/texts';
import { dateOrderSamples } from './dateOrder';
import { formatDayAndTime } from './format';

export type AnsweredOrder = 'day_first' | 'month_first';

/**
 * Asked when an export's dates fit both orders: two of its dates read both
 * ways, and the answer reads the dialog again.
 */
export function DateOrderQuestion({ dialog, onAnswer }: { dialog: DialogImport; onAnswer: (order: AnsweredOrder) => void }) {
  const texts = useTexts();
  const t = texts.insights;
  const name = useId();
  const samples = dateOrderSamples(dialog);
  const readings = (order: AnsweredOrder) =>
    samples.map((sample) => `${sample.written} → ${formatDayAndTime(order === 'day_first' ? sample.dayFirst : sample.monthFirst, texts.locale)}`).join('; ');
  const options: [AnsweredOrder, string][] = [
    ['day_first', t.dayFirstOption({ samples: readings('day_first') })],
    ['month_first', t.monthFirstOption({ samples: readings('month_first') })],
  ];
  return (
    <fieldset className="date-order-question stack compact">
      <legend className="field-label">{t.dateQuestion}</legend>
      <p className="muted">{t.dateQuestionHint}</p>
      {options.map(([order, label]) => (
        <label key={order} className="check-row">
          <input type="radio" name={name} value={order} checked={dialog.importReport?.dateOrder === order} onChange={() => { onAnswer(order); }} />
          <span>{label}</span>
        </label>
      ))}
    </fieldset>
  );
}
