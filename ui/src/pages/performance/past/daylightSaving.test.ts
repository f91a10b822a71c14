// The time axis and the moment texts on the days the clocks change, in time zones that change
// them. Node reads TZ again whenever it is set, so each case sets the zone it is about.
import { afterAll, describe, expect, it } from 'vitest';
import { clockText, tickText } from './format';
import { timeTicks } from './ticks';

const zoneBefore = process.env.TZ;
afterAll(() => {
  if (zoneBefore === undefined) delete process.env.TZ;
  else process.env.TZ = zoneBefore;
});

const MIN = 60_000;
const HOUR = 60 * MIN;
// Instants given in UTC, so a case says exactly which moment it means.
const utc = (text: string) => Date.parse(`${text}Z`);
const labels = (from: number, to: number, step: number) =>
  timeTicks(from, to, step).map((t) => tickText(t, step, 'en'));

describe('ticks on the local clock when the clocks change', () => {
  it.each([
    [
      'Berlin springs forward: 6-hour ticks keep to the clock',
      'Europe/Berlin',
      '2026-03-28T12:00:00',
      '2026-03-29T23:00:00',
      6 * HOUR,
      ['18:00', '00:00', '06:00', '12:00', '18:00', '00:00'],
    ],
    [
      'Berlin springs forward: the skipped hour has no tick',
      'Europe/Berlin',
      '2026-03-29T00:00:00',
      '2026-03-29T02:00:00',
      30 * MIN,
      ['01:00', '01:30', '03:00', '03:30', '04:00'],
    ],
    [
      'Berlin falls back: the repeated hour is ticked twice, told apart by its offset',
      'Europe/Berlin',
      '2026-10-24T23:00:00',
      '2026-10-25T03:00:00',
      30 * MIN,
      [
        '01:00',
        '01:30',
        '02:00 UTC+2',
        '02:30 UTC+2',
        '02:00 UTC+1',
        '02:30 UTC+1',
        '03:00',
        '03:30',
        '04:00',
      ],
    ],
    [
      'Berlin falls back: 3-hour ticks keep to the clock',
      'Europe/Berlin',
      '2026-10-24T20:00:00',
      '2026-10-25T12:00:00',
      3 * HOUR,
      ['00:00', '03:00', '06:00', '09:00', '12:00'],
    ],
    [
      'New York falls back',
      'America/New_York',
      '2026-11-01T04:30:00',
      '2026-11-01T07:00:00',
      HOUR,
      ['01:00 UTC-4', '01:00 UTC-5', '02:00'],
    ],
    [
      'Lord Howe Island falls back half an hour',
      'Australia/Lord_Howe',
      '2026-04-04T14:00:00',
      '2026-04-04T15:30:00',
      15 * MIN,
      [
        '01:00',
        '01:15',
        '01:30 UTC+11',
        '01:45 UTC+11',
        '01:30 UTC+10:30',
        '01:45 UTC+10:30',
        '02:00',
      ],
    ],
    [
      'a zone without daylight saving',
      'UTC',
      '2026-10-25T00:00:00',
      '2026-10-25T03:00:00',
      HOUR,
      ['00:00', '01:00', '02:00', '03:00'],
    ],
  ])('%s', (_, zone, from, to, step, expected) => {
    process.env.TZ = zone;
    expect(labels(utc(from), utc(to), step)).toEqual(expected);
  });

  it('the ticks of a repeated hour are in order and an exact step apart', () => {
    process.env.TZ = 'Europe/Berlin';
    const ticks = timeTicks(utc('2026-10-24T23:00:00'), utc('2026-10-25T03:00:00'), 30 * MIN);
    expect(ticks.slice(1).map((t, i) => t - ticks[i])).toEqual(Array(8).fill(30 * MIN));
  });

  it('a moment in the repeated hour names its offset; others do not', () => {
    process.env.TZ = 'Europe/Berlin';
    expect(clockText(utc('2026-10-25T00:30:05'))).toBe('02:30:05 UTC+2');
    expect(clockText(utc('2026-10-25T01:30:05'))).toBe('02:30:05 UTC+1');
    expect(clockText(utc('2026-10-24T23:59:59'))).toBe('01:59:59');
    expect(clockText(utc('2026-10-25T02:00:00'))).toBe('03:00:00');
    expect(clockText(utc('2026-03-29T01:00:00'))).toBe('03:00:00');
  });
});
