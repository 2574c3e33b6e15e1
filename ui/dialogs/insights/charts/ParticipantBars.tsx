import { scaleBand, scaleLinear } from 'd3-scale';

const WIDTH = 480;
const ROW = 22;
const LABEL_WIDTH = 150;
const VALUE_WIDTH = 110;

export interface Bar {
  readonly name: string;
  /** Undefined draws no bar, only the value text. */
  readonly value: number | undefined;
  readonly valueText: string;
  /** The participant's series colour, when it has one. */
  readonly series: number | undefined;
}

/** A name is cut to fit its column; the full name stays in the data table. */
function shortName(name: string): string {
  return name.length > 22 ? `${name.slice(0, 21)}…` : name;
}

/** One horizontal bar per participant, the value written after it. */
export function ParticipantBars({ bars, className }: { bars: readonly Bar[]; className: string }) {
  const height = bars.length * ROW + 4;
  const top = Math.max(1, ...bars.map((bar) => bar.value ?? 0));
  const y = scaleBand<number>().domain(bars.map((_, index) => index)).range([2, height - 2]).padding(0.18);
  const x = scaleLinear().domain([0, top]).range([LABEL_WIDTH, WIDTH - VALUE_WIDTH]);
  return (
    <svg className={`chart bars-chart ${className}`} viewBox={`0 0 ${WIDTH} ${height}`} aria-hidden="true" focusable="false">
      <rect className="chart-backdrop" x={0} y={0} width={WIDTH} height={height} />
      {bars.map((bar, index) => {
        const rowY = y(index) ?? 0;
        const middle = rowY + y.bandwidth() / 2;
        const end = bar.value === undefined ? LABEL_WIDTH : x(bar.value);
        return (
          <g key={index}>
            <text className="bar-label" x={LABEL_WIDTH - 6} y={middle} dy="0.32em" textAnchor="end">{shortName(bar.name)}</text>
            {bar.value !== undefined && (
              <rect className={`series series-${String(bar.series ?? 'none')}`} x={LABEL_WIDTH} y={rowY} width={Math.max(1, end - LABEL_WIDTH)} height={y.bandwidth()} rx={3} />
            )}
            <text className="bar-value" x={end + 6} y={middle} dy="0.32em">{bar.valueText}</text>
          </g>
        );
      })}
    </svg>
  );
}
