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

/** Minutes the local clock is ahead of UTC at `t`. */
function offsetAt(t: number): number {
  return -new Date(t).getTimezoneOffset();
}

/** Whether `t` reads `h`:`m`:`s` on the local clock of the day `day` (a local midnight). */
function reads(t: number, day: Date, h: number, m: number, s: number): boolean {
  const d = new Date(t);
  return (
    d.getDate() === day.getDate() &&
    d.getHours() === h &&
    d.getMinutes() === m &&
    d.getSeconds() === s &&
    d.getMilliseconds() === 0
  );
}

/**
 * The instants of day `day` (a local midnight) whose local clock reads `h`:`m`:`s`: none in the
 * hour skipped when the clocks go forward, two in the hour repeated when they go back.
 */
function instantsOf(day: Date, h: number, m: number, s: number): number[] {
  const first = new Date(day.getFullYear(), day.getMonth(), day.getDate(), h, m, s).getTime();
  if (!reads(first, day, h, m, s)) return [];
  // The clock going back within the next hours reads the same time again that much later.
  const back = offsetAt(first) - offsetAt(first + 12 * HOUR);
  const again = first + back * MINUTE;
  return back > 0 && reads(again, day, h, m, s) ? [first, again] : [first];
}

/**
 * The tick times between `from` and `to` (both included when they fall on a tick), on round
 * times of the local clock: a step under a day on the multiples of the step since the local
 * midnight (on a day the clocks change, the skipped hour has no tick and the repeated one has
 * two), a step of days on local midnights.
 */
export function timeTicks(from: number, to: number, step: number): number[] {
  if (!(to >= from) || !(step > 0)) return [];
  const ticks: number[] = [];
  if (step < DAY) {
    // Each day from the one `from` falls on, from two hours before the clock time of `from`:
    // when the clocks went back, the earlier clock times come round again after it.
    const day = localMidnight(from);
    const clock = new Date(from);
    const clockOfDay =
      clock.getHours() * HOUR + clock.getMinutes() * MINUTE + clock.getSeconds() * SECOND;
    let first = Math.max(0, Math.floor((clockOfDay - 2 * HOUR) / step));
    while (day.getTime() <= to) {
      for (let k = first; k * step < DAY; k++) {
        const wall = k * step;
        const h = Math.floor(wall / HOUR);
        const m = Math.floor((wall % HOUR) / MINUTE);
        const sec = Math.floor((wall % MINUTE) / SECOND);
        const at = instantsOf(day, h, m, sec);
        for (const t of at) if (t >= from && t <= to) ticks.push(t);
        if (at.length > 0 && at[0] > to) break;
      }
      day.setDate(day.getDate() + 1);
      first = 0;
    }
    // The repeated hour's second instants were found beside the first ones.
    return ticks.sort((a, b) => a - b);
  }
  const days = Math.round(step / DAY);
  const d = localMidnight(from);
  if (d.getTime() < from) d.setDate(d.getDate() + 1);
  for (; d.getTime() <= to; d.setDate(d.getDate() + days)) ticks.push(d.getTime());
  return ticks;
}

/**
 * The UTC offset of `t` ("UTC+2", "UTC+5:30") when the local clock reads the same time twice
 * that day (the hour repeated when the clocks go back), so the two can be told apart; else
 * nothing.
 */
export function repeatedHourMark(t: number): string {
  const own = offsetAt(t);
  const wall = t + own * MINUTE;
  for (const other of [offsetAt(t - 12 * HOUR), offsetAt(t + 12 * HOUR)]) {
    if (other === own) continue;
    const twin = wall - other * MINUTE;
    if (offsetAt(twin) === other) {
      const abs = Math.abs(own);
      const minutes = abs % 60 === 0 ? '' : `:${String(abs % 60).padStart(2, '0')}`;
      return `UTC${own < 0 ? '-' : '+'}${Math.floor(abs / 60)}${minutes}`;
    }
  }
  return '';
}
