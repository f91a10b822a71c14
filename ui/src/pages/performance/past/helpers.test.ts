import { describe, expect, it } from 'vitest';
import { clockText, dayText, momentText, tickText, valueText } from './format';
import { gapLimit, nearestPoint, peakOf, stretchSpans, toLine, type DrawnPoint } from './points';
import { pointsFor, rangeWindow, refreshPeriod, type PastRange } from './ranges';
import type { HistoryPoint } from '../../../contract';
import { recordedSeries, seriesForView } from './series';
import { tickStep, timeTicks } from './ticks';

// Times made on the local clock, so the tests hold in any time zone.
const at = (h: number, m = 0, s = 0, day = 15) => new Date(2026, 11, day, h, m, s).getTime();
const MIN = 60_000;
const HOUR = 60 * MIN;
const DAY = 24 * HOUR;

describe('ranges', () => {
  const now = at(14, 3, 12);
  it.each([
    ['15m', now - 15 * MIN],
    ['1h', now - HOUR],
    ['24h', now - DAY],
    ['7d', now - 7 * DAY],
    ['30d', now - 30 * DAY],
  ] as [PastRange, number][])('%s ends now and starts its length before', (range, from) => {
    expect(rangeWindow(range, now)).toEqual({ from, to: now });
  });

  it.each([
    [720.4, 720],
    [20, 50],
    [4000, 1000],
    [Number.NaN, 1000],
    [0, 1000],
  ])('a graph %d pixels wide asks for %d points', (width, points) => {
    expect(pointsFor(width)).toBe(points);
  });

  it.each([
    ['15m', 2000, 800, 2000],
    ['1h', 2000, 800, 4500],
    ['30d', 2000, 1000, 2_592_000],
    ['15m', 0, 800, 2000],
  ] as [PastRange, number, number, number][])(
    '%s at a %d ms period with %d points asks again every %d ms',
    (range, period, points, every) => {
      expect(refreshPeriod(range, period, points)).toBe(every);
    },
  );
});

describe('the series of each view', () => {
  it.each([
    ['CPU', '', ['cpu'], 100],
    ['Memory', '', ['memory/used'], undefined],
    ['GPU', '', ['gpu/utilization'], 100],
    ['Wi-Fi', 'wlp2s0', ['net/wlp2s0/down', 'net/wlp2s0/up'], undefined],
    ['Ethernet', 'enp3s0', ['net/enp3s0/down', 'net/enp3s0/up'], undefined],
    ['nvme0n1', '', ['disk/nvme0n1/read', 'disk/nvme0n1/write'], undefined],
  ])('%s (interface %j) draws %j', (view, iface, names, max) => {
    const series = seriesForView(view, iface);
    expect(series?.names).toEqual(names);
    expect(series?.labels).toHaveLength(names.length);
    expect(series?.max).toBe(max);
  });

  it('a network view without an interface has nothing to ask for', () => {
    expect(seriesForView('Wi-Fi', '')).toBeNull();
  });

  it.each([
    ['CPU', ['cpu', 'memory/used'], ['cpu']],
    ['GPU', ['cpu'], []],
    ['sda', ['disk/sda/read', 'disk/sda/write'], ['disk/sda/read', 'disk/sda/write']],
    ['sda', ['disk/sda/write'], []],
    ['sda', ['disk/sda/read'], ['disk/sda/read']],
  ])('%s with %j recorded asks for %j', (view, recorded, asked) => {
    expect(recordedSeries(seriesForView(view)!, recorded)).toEqual(asked);
  });
});

const p = (t: number, avg: number | null, min = avg, max = avg): HistoryPoint => ({
  t,
  avg,
  min,
  max,
});
const d = (t: number, avg: number, min = avg, max = avg): DrawnPoint => ({ t, avg, min, max });

describe('points to a drawn line', () => {
  it('the limit between neighbours is never below two and a half sample periods', () => {
    expect(gapLimit(2000, 0, 15 * MIN, 900)).toBe(5000);
    expect(gapLimit(2000, 0, 30 * DAY, 1000)).toBe(2.5 * 2_592_000);
  });

  it.each([
    [
      'keeps neighbours within the limit joined',
      [p(0, 1), p(2000, 2), p(4000, 3)],
      [d(0, 1), d(2000, 2), d(4000, 3)],
    ],
    [
      'breaks the line at a gap the native side marked',
      [p(0, 1), p(2000, null), p(4000, null), p(6000, null), p(8000, 4)],
      [d(0, 1), null, d(8000, 4)],
    ],
    [
      'breaks the line where points are missing',
      [p(0, 1), p(20000, 2)],
      [d(0, 1), null, d(20000, 2)],
    ],
    [
      'joins over a single empty bucket narrower than the period',
      [p(0, 1), p(1000, null), p(2000, 2)],
      [d(0, 1), d(2000, 2)],
    ],
    ['keeps the least and greatest of a bucket', [p(0, 5, 1, 90)], [d(0, 5, 1, 90)]],
    ['a mean without bounds is its own bounds', [p(0, 5, null, null)], [d(0, 5)]],
    [
      'sorts points and orders their bounds',
      [p(2000, 5, 9, 1), p(0, 1)],
      [d(0, 1), d(2000, 5, 1, 9)],
    ],
    ['a series with no values draws nothing', [p(0, null), p(2000, null)], []],
  ])('%s', (_, points, line) => {
    expect(toLine(points, 5000)).toEqual(line);
  });

  const line = toLine([p(0, 1), p(2000, 50, 10, 80), p(4000, 3), p(30000, 4)], 5000);
  it.each([
    [2100, 2000],
    [2900, 2000],
    [3100, 4000],
    [-2000, 0],
    [-2600, null],
    [17000, null],
    [31000, 30000],
  ])('pointing at %d finds the point at %j', (t, found) => {
    expect(nearestPoint(line, t, 5000)?.t ?? null).toBe(found);
  });

  it.each([
    ['nothing', [], []],
    ['a point alone spans nothing', [d(0, 1)], [0]],
    [
      'each stretch between breaks spans its own first to last point',
      [d(0, 1), d(2000, 2), d(4000, 3), null, d(30000, 4), null, d(60000, 5), d(61000, 5)],
      [4000, 4000, 4000, 0, 0, 0, 1000, 1000],
    ],
  ] as const)('the stretches of a line: %s', (_, line, spans) => {
    expect(stretchSpans([...line])).toEqual(spans);
  });

  it('the peak is the greatest maximum, not the greatest mean', () => {
    const spiky = toLine([p(0, 40, 40, 40), p(2000, 20, 5, 95), p(4000, 30)], 5000);
    expect(peakOf(spiky)?.t).toBe(2000);
    expect(peakOf([])).toBeNull();
  });
});

describe('texts', () => {
  it.each([
    [at(14, 3, 12), '14:03:12'],
    [at(0, 0, 0), '00:00:00'],
    [at(23, 59, 59), '23:59:59'],
  ])('the local clock of %d reads %s', (t, text) => {
    expect(clockText(t)).toBe(text);
  });

  it('a moment names its day only when it is not today', () => {
    const now = at(14, 3, 12);
    expect(momentText(at(9, 15, 0), now, 'en')).toBe('09:15:00');
    expect(momentText(at(9, 15, 0, 9), now, 'en')).toBe('Dec 9 09:15:00');
    expect(dayText(at(9, 15, 0, 9), 'de')).toBe('9. Dez.');
    expect(dayText(at(9, 15, 0, 9), 'no-such-language-tag-!')).toBe('Dec 9');
  });

  it.each([
    [15 * 1000, '14:03:15'],
    [5 * MIN, '14:03'],
    [DAY, 'Dec 15'],
  ])('a tick %d ms from the next reads %s', (step, text) => {
    expect(tickText(at(14, 3, 15), step, 'en')).toBe(text);
  });

  it.each([
    [37.25, 'percent', '37.3 %'],
    [0, 'percent', '0.0 %'],
    [8_400_000_000.4, 'bytes', '8.4 GB'],
    [12_500, 'bytes_per_second', '12.5 KB/s'],
    [0, 'bytes_per_second', '0 B/s'],
    [47, 'celsius', '47.0 °C'],
    [Number.NaN, 'percent', ''],
  ] as const)('%d %s reads %s', (value, unit, text) => {
    expect(valueText(value, unit, '/s')).toBe(text);
  });
});

describe('time ticks', () => {
  it.each([
    [15 * MIN, 8, 2 * MIN],
    [HOUR, 8, 10 * MIN],
    [DAY, 8, 3 * HOUR],
    [7 * DAY, 8, DAY],
    [30 * DAY, 8, 5 * DAY],
    [0, 8, 1000],
  ])('a span of %d ms with at most %d ticks steps by %d ms', (span, most, step) => {
    expect(tickStep(0, span, most)).toBe(step);
  });

  it('ticks fall on round local times', () => {
    expect(timeTicks(at(13, 48, 12), at(14, 3, 12), 5 * MIN)).toEqual([
      at(13, 50),
      at(13, 55),
      at(14, 0),
    ]);
    expect(timeTicks(at(14), at(15), 30 * MIN)).toEqual([at(14), at(14, 30), at(15)]);
    expect(timeTicks(at(14, 3, 12, 13), at(14, 3, 12, 15), DAY)).toEqual([
      at(0, 0, 0, 14),
      at(0, 0, 0, 15),
    ]);
    expect(timeTicks(at(15), at(14), MIN)).toEqual([]);
  });
});
