import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { usePerformanceSettings } from '../store';
import { momentText, tickText, valueText } from './format';
import { MomentPanel } from './MomentPanel';
import { buildPastChart, showPast, type Marks, type PastChart } from './pastChart';
import { momentQuery, type PastState } from './pastState';
import { nearestPoint, type DrawnPoint } from './points';
import type { PastRange } from './ranges';
import type { HistoryUnit, MomentQuery } from '../../../contract';
import type { ViewSeries } from './series';
import { GraphBox, GraphNote, Readout, ReadoutValue } from './styles';
import { usePastHistory } from './usePastHistory';

/** The vertical axis' text of a value: whole percents, bytes in steps of 1000. */
function axisText(unit: HistoryUnit | undefined, perSecond: string) {
  return (v: number) => (unit === 'percent' ? `${v} %` : valueText(v, unit ?? 'bytes', perSecond));
}

/** The sentence in place of the graph when there is nothing to draw. */
function noteOf(state: PastState, t: (key: string) => string): string {
  switch (state.kind) {
    case 'loading':
      return t('history.loading');
    case 'unavailable':
      return `${t('history.unavailable')} ${state.problem}`;
    case 'not_recorded':
      return t('history.not_recorded');
    case 'nothing':
      return t('history.nothing');
    case 'ready':
      return '';
  }
}

/** The points of every series nearest `t`, primary first. */
function pointsAt(state: PastState, t: number | null): (DrawnPoint | null)[] {
  if (state.kind !== 'ready' || t === null) return [];
  return state.series.map((s) => nearestPoint(s.line, t, state.limit));
}

/** Draws a state on the chart, and writes what it shows on the graph's box as text too: for
 * assistive tools and for tests. */
function paint(c: PastChart, state: PastState, colours: string[], el: HTMLElement | null) {
  if (state.kind !== 'ready') return;
  showPast(
    c,
    state.series.map((s) => s.line),
    colours,
    state.from,
    state.to,
  );
  if (!el) return;
  const primary = state.series[0].line.filter((p) => p !== null);
  el.dataset.from = String(state.from);
  el.dataset.to = String(state.to);
  el.dataset.times = primary.map((p) => p.t).join(' ');
  el.dataset.maxima = primary.map((p) => +p.max.toFixed(2)).join(' ');
  el.dataset.gaps = String(state.series[0].line.filter((p) => p === null).length);
  const area = c.chartArea;
  el.dataset.plot = [area.left, area.right, area.top, area.bottom].map(Math.round).join(' ');
}

/** The times of the primary series' drawn points, oldest first. */
function pointTimes(state: PastState): number[] {
  if (state.kind !== 'ready') return [];
  return state.series[0].line.flatMap((p) => (p ? [p.t] : []));
}

interface Props {
  range: PastRange;
  series: ViewSeries | null;
  /** The view's title ("CPU", a disk's name): with the range, the graph's accessible name. */
  title: string;
}

/**
 * A past range of one view: the recorded series, what the pointer points at, and the panel of
 * the busiest processes at the moment clicked. For a screen reader the graph is a slider over
 * its points, whose value is the readout's text: each arrow key's move is read out.
 */
export function PastView({ range, series, title }: Props) {
  const { t, i18n } = useTranslation();
  const settings = usePerformanceSettings();
  const colours = [settings.performance_graph_color, settings.performance_sec_graph_color];
  const perSecond = t('network.bytes_per_sec');
  const box = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const chart = useRef<PastChart | null>(null);
  const state = usePastHistory(range, series, box);
  const [pointed, setPointed] = useState<number | null>(null);
  // The drawn point clicked, and what its panel asks for, fixed when it was clicked: the graph's
  // buckets move on as it follows the clock.
  const [picked, setPicked] = useState<{ t: number; query: MomentQuery } | null>(null);

  // What the chart's handlers and its marks read on each event and draw.
  const latest = useRef({ state, marks: { pointed, picked: null } as Marks });
  useEffect(() => {
    latest.current = { state, marks: { pointed, picked: picked?.t ?? null } };
    chart.current?.draw();
  });
  const pick = (t: number) => setPicked({ t, query: momentQuery(latest.current.state, t) });

  const unit = state.kind === 'ready' ? state.series[0]?.unit : undefined;
  const language = i18n.language;
  const [first, second] = colours;
  useEffect(() => {
    if (!canvas.current) return undefined;
    const snap = (at: number | null) => pointsAt(latest.current.state, at)[0]?.t ?? null;
    const built = buildPastChart(canvas.current, {
      colours: [first, second],
      max: series?.max,
      valueTick: axisText(unit, perSecond),
      timeTick: (at, step) => tickText(at, step, language),
      onPoint: (at) => setPointed(snap(at)),
      onPick: (at) => {
        const near = snap(at);
        if (near !== null) pick(near);
      },
      marks: () => latest.current.marks,
    });
    chart.current = built;
    paint(built, latest.current.state, [first, second], box.current);
    return () => {
      built.destroy();
      if (chart.current === built) chart.current = null;
    };
  }, [first, second, series?.max, unit, perSecond, language]);

  useEffect(() => {
    if (chart.current) paint(chart.current, state, [first, second], box.current);
  }, [state, first, second]);

  const times = useMemo(() => pointTimes(state), [state]);
  // The arrow keys walk the primary series' points; Enter opens the panel of the one reached.
  const onKey = (e: KeyboardEvent) => {
    if (times.length === 0) return;
    const at = pointed === null ? -1 : times.indexOf(pointed);
    if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
      e.preventDefault();
      const next = e.key === 'ArrowLeft' ? (at < 0 ? times.length - 1 : at - 1) : at + 1;
      setPointed(times[Math.min(times.length - 1, Math.max(0, next))]);
    } else if ((e.key === 'Enter' || e.key === ' ') && pointed !== null) {
      e.preventDefault();
      pick(pointed);
    }
  };

  const pointedValues = pointsAt(state, pointed);
  const ready = state.kind === 'ready';
  // Each series' figures at the pointed moment: its label, mean, and least and greatest values
  // when they differ.
  const figures =
    state.kind === 'ready' && pointed !== null
      ? state.series.flatMap((s, i) => {
          const p = pointedValues[i];
          if (!p) return [];
          const v = (x: number) => valueText(x, s.unit, perSecond);
          const spread =
            p.min === p.max
              ? ''
              : ` (${t('history.min')} ${v(p.min)}, ${t('history.max')} ${v(p.max)})`;
          return [{ name: s.name, label: t(s.label), value: v(p.avg), spread }];
        })
      : [];
  const momentAt = pointed === null ? '' : momentText(pointed, Date.now(), language);
  const spoken =
    pointed === null
      ? undefined
      : [momentAt, ...figures.map((f) => `${f.label} ${f.value}${f.spread}`)].join(', ');
  const at = pointed === null ? -1 : times.indexOf(pointed);
  return (
    <>
      <Readout data-readout>
        {ready && pointed === null && <span>{t('history.hint')}</span>}
        {ready && pointed !== null && (
          <>
            <ReadoutValue data-readout-time>{momentAt}</ReadoutValue>
            {figures.map((f) => (
              <span key={f.name} data-readout-series={f.name}>
                {`${f.label} `}
                <ReadoutValue>{f.value}</ReadoutValue>
                {f.spread}
              </span>
            ))}
          </>
        )}
      </Readout>
      <GraphBox
        ref={box}
        data-past-graph={range}
        data-state={state.kind}
        role={ready ? 'slider' : 'img'}
        aria-label={`${title} · ${t(`history.${range}`)}`}
        aria-orientation={ready ? 'horizontal' : undefined}
        aria-valuemin={ready ? 0 : undefined}
        aria-valuemax={ready ? Math.max(0, times.length - 1) : undefined}
        aria-valuenow={ready && at >= 0 ? at : undefined}
        aria-valuetext={ready ? (spoken ?? t('history.hint')) : undefined}
        tabIndex={ready ? 0 : -1}
        onKeyDown={onKey}
        onBlur={() => setPointed(null)}
      >
        <canvas ref={canvas} style={ready ? undefined : { visibility: 'hidden' }} />
        {!ready && <GraphNote data-empty="history">{noteOf(state, t)}</GraphNote>}
      </GraphBox>
      {picked !== null && <MomentPanel query={picked.query} onClose={() => setPicked(null)} />}
    </>
  );
}
