import { scaleBand, scaleLinear } from 'd3-scale';
import { hourLabel, weekdayNames } from '../format';

const WIDTH = 480;
const HEIGHT = 170;
const MARGIN = { top: 4, right: 4, bottom: 20, left: 34 };
const HOURS = Array.from({ length: 24 }, (_, hour) => hour);
const DAYS = Array.from({ length: 7 }, (_, day) => day);
/** From the empty cell to the busiest: paper to the app's dark olive. */
const EMPTY = '#f3ede4';
const BUSIEST = '#4a4c3c';

/** Weekday rows (Monday first) by hour columns, darker for more messages. */
export function Heatmap({ heatmap, locale }: { heatmap: readonly (readonly number[])[]; locale: string }) {
  const names = weekdayNames(locale, 'short');
  const busiest = Math.max(1, ...heatmap.flat());
  const x = scaleBand<number>().domain(HOURS).range([MARGIN.left, WIDTH - MARGIN.right]).padding(0.08);
  const y = scaleBand<number>().domain(DAYS).range([MARGIN.top, HEIGHT - MARGIN.bottom]).padding(0.08);
  const shade = scaleLinear<string>().domain([0, busiest]).range([EMPTY, BUSIEST]);
  return (
    <svg className="chart heatmap-chart" viewBox={`0 0 ${WIDTH} ${HEIGHT}`} aria-hidden="true" focusable="false">
      <rect className="chart-backdrop" x={0} y={0} width={WIDTH} height={HEIGHT} />
      {DAYS.map((day) => (
        <g key={day}>
          <text className="tick" x={MARGIN.left - 4} y={(y(day) ?? 0) + y.bandwidth() / 2} dy="0.32em" textAnchor="end">{names[day]}</text>
          {HOURS.map((hour) => (
            <rect
              key={hour}
              className="heat-cell"
              x={x(hour)}
              y={y(day)}
              width={x.bandwidth()}
              height={y.bandwidth()}
              rx={2}
              fill={shade(heatmap[day]?.[hour] ?? 0)}
            />
          ))}
        </g>
      ))}
      {[0, 6, 12, 18].map((hour) => (
        <text key={hour} className="tick" x={x(hour)} y={HEIGHT - 6}>{hourLabel(hour, locale)}</text>
      ))}
    </svg>
  );
}
