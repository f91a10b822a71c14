// The ticks of the past graph's time axis: round local times (whole minutes, hours, days), as
// many as fit.

const SECOND = 1000;
const MINUTE = 60 * SECOND;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

const STEPS = [
  SECOND,
  5 * SECOND,
  15 * SECOND,
  30 * SECOND,
  MINUTE,
  2 * MINUTE,
  5 * MINUTE,
  10 * MINUTE,
  15 * MINUTE,
  30 * MINUTE,
  HOUR,
  2 * HOUR,
  3 * HOUR,
  6 * HOUR,
  12 * HOUR,
  DAY,
  2 * DAY,
  5 * DAY,
  7 * DAY,
];

/** The shortest step that puts at most `most` ticks between `from` and `to`. */
export function tickStep(from: number, to: number, most: number): number {
  const span = Math.max(0, to - from);
  return STEPS.find((s) => span / s <= Math.max(1, most)) ?? STEPS[STEPS.length - 1];
}

function localMidnight(t: number): Date {
  const d = new Date(t);
  d.setHours(0, 0, 0, 0);
  return d;
}

/**
 * The tick times between `from` and `to` (both included when they fall on a tick), `step` apart
 * on the local clock: a step under a day counts from the local midnight before `from`, a step
 * of days from a local midnight.
 */
export function timeTicks(from: number, to: number, step: number): number[] {
  if (!(to >= from) || !(step > 0)) return [];
  const ticks: number[] = [];
  if (step < DAY) {
    const start = localMidnight(from).getTime();
    let t = start + Math.ceil((from - start) / step) * step;
    for (; t <= to; t += step) ticks.push(t);
    return ticks;
  }
  const days = Math.round(step / DAY);
  const d = localMidnight(from);
  if (d.getTime() < from) d.setDate(d.getDate() + 1);
  for (; d.getTime() <= to; d.setDate(d.getDate() + days)) ticks.push(d.getTime());
  return ticks;
}
