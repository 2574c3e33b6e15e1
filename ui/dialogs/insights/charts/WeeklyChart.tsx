import { scaleLinear } from 'd3-scale';
import { utcMonth, utcYear } from 'd3-time';
import { area, stack } from 'd3-shape';
import type { WeekCounts } from '../rhythm';
import { formatCount, formatMonth } from '../format';

const WIDTH = 480;
const HEIGHT = 190;
const MARGIN = { top: 8, right: 10, bottom: 22, left: 34 };
/** More points than this would be finer than the chart can show. */
const MAX_POINTS = 480;
const WEEK = 7 * 86_400;

export interface WeeklyBins {
  /** Start of each bin in seconds. */
  readonly starts: readonly number[];
  /** Counts per bin and series. */
  readonly counts: readonly (readonly number[])[];
  /** Weeks per bin: 1, or more for very long dialogs. */
  readonly binWeeks: number;
}

const MONTH_MS = 30.44 * 86_400_000;

/** About four ticks on month or year boundaries, whatever the dialog's span. */
function timeTicks(startMs: number, endMs: number): Date[] {
  const months = (endMs - startMs) / MONTH_MS;
  const end = new Date(endMs + 1);
  if (months <= 36) {
    const step = [1, 2, 3, 6, 12].find((candidate) => months / candidate <= 5) ?? 12;
    return utcMonth.every(step)?.range(new Date(startMs), end) ?? [];
  }
  const step = Math.max(1, Math.ceil(months / 12 / 5));
  return utcYear.every(step)?.range(new Date(startMs), end) ?? [];
}

/** Labels near the plot's ends grow inwards, so none is cut at the edge. */
function tickAnchor(position: number): 'start' | 'middle' | 'end' {
  if (position < MARGIN.left + 30) return 'start';
  return position > WIDTH - MARGIN.right - 30 ? 'end' : 'middle';
}

/** Every week from the first to the last, empty ones as zeros, summed into at most MAX_POINTS bins. */
export function weeklyBins(weeks: readonly WeekCounts[], seriesCount: number): WeeklyBins {
  const first = weeks[0]?.start ?? 0;
  const last = weeks.at(-1)?.start ?? 0;
  const span = Math.round((last - first) / WEEK) + 1;
  const binWeeks = Math.ceil(span / MAX_POINTS);
  const binCount = Math.ceil(span / binWeeks);
  const counts = Array.from({ length: binCount }, () => Array.from({ length: seriesCount }, () => 0));
  for (const week of weeks) {
    const bin = counts[Math.floor(Math.round((week.start - first) / WEEK) / binWeeks)];
    if (bin === undefined) continue;
    week.counts.forEach((count, series) => { bin[series] = (bin[series] ?? 0) + count; });
  }
  const starts = counts.map((_, index) => first + index * binWeeks * WEEK);
  return { starts, counts, binWeeks };
}

/** Messages per week as stacked areas, one colour per series. */
export function WeeklyChart({ bins, locale }: { bins: WeeklyBins; locale: string }) {
  const seriesCount = bins.counts[0]?.length ?? 0;
  // One bin alone has no width: it is drawn to the start of the next.
  const starts = bins.starts.length === 1 ? [...bins.starts, (bins.starts[0] ?? 0) + bins.binWeeks * WEEK] : bins.starts;
  const counts = bins.counts.length === 1 ? [...bins.counts, ...bins.counts] : bins.counts;
  const layers = stack<readonly number[], number>()
    .keys(Array.from({ length: seriesCount }, (_, index) => index))
    .value((row, key) => row[key] ?? 0)(counts);
  const top = Math.max(1, ...counts.map((row) => row.reduce((sum, count) => sum + count, 0)));
  const startMs = (starts[0] ?? 0) * 1000;
  const endMs = (starts.at(-1) ?? 0) * 1000;
  const x = scaleLinear().domain([startMs, endMs]).range([MARGIN.left, WIDTH - MARGIN.right]);
  const y = scaleLinear().domain([0, top]).nice(4).range([HEIGHT - MARGIN.bottom, MARGIN.top]);
  const shape = area()
    .x((_, index) => x((starts[index] ?? 0) * 1000))
    .y0(([low]) => y(low))
    .y1(([, high]) => y(high));
  return (
    <svg className="chart weekly-chart" viewBox={`0 0 ${WIDTH} ${HEIGHT}`} aria-hidden="true" focusable="false">
      <rect className="chart-backdrop" x={0} y={0} width={WIDTH} height={HEIGHT} />
      {y.ticks(4).filter((tick) => Number.isInteger(tick)).map((tick) => (
        <g key={tick} className="tick">
          <line x1={MARGIN.left} x2={WIDTH - MARGIN.right} y1={y(tick)} y2={y(tick)} />
          <text x={MARGIN.left - 4} y={y(tick)} dy="0.32em" textAnchor="end">{formatCount(tick, locale)}</text>
        </g>
      ))}
      {layers.map((layer) => (
        <path key={layer.key} className={`series series-${String(layer.key)}`} d={shape(layer.map(([low, high]) => [low, high])) ?? ''} />
      ))}
      {timeTicks(startMs, endMs).map((tick) => (
        <text key={tick.getTime()} className="tick" x={x(tick.getTime())} y={HEIGHT - 6} textAnchor={tickAnchor(x(tick.getTime()))}>
          {formatMonth(tick.getTime() / 1000, locale)}
        </text>
      ))}
    </svg>
  );
}
