import { describe, expect, it } from 'vitest';
import { afterAnswer, formatElapsed, formatStartTime, type DetailsState } from './detailsFormat';
import type { ProcessDetails } from '../../../contract';

describe('formatElapsed', () => {
  it.each([
    [0, '0:00:00'],
    [59, '0:00:59'],
    [61, '0:01:01'],
    [3600, '1:00:00'],
    [93789, '26:03:09'], // hours go on past a day
    [399939, '111:05:39'],
    [-5, '0:00:00'],
    [12.9, '0:00:12'],
  ])('%d seconds read %s', (seconds, text) => {
    expect(formatElapsed(seconds)).toBe(text);
  });
});

describe('formatStartTime', () => {
  // 2024-12-14 18:14:21.320 UTC: machine-full's firefox-esr.
  const ms = 1734200061320;
  it.each([
    ['en', 'UTC', /Dec 14, 2024.*6:14:21\sPM/],
    ['de', 'UTC', /14\.12\.2024.*18:14:21/],
    ['en', 'Asia/Tokyo', /Dec 15, 2024.*3:14:21\sAM/], // the zone's own date and time
  ])('%s in %s', (language, zone, text) => {
    expect(formatStartTime(ms, language, zone)).toMatch(text);
  });

  it('falls back to the default language for a code the platform does not know', () => {
    expect(formatStartTime(ms, 'not a language', 'UTC')).toMatch(/2024/);
  });
});

describe('afterAnswer', () => {
  // The start as the kernel counts it (ticks after boot), and in wall-clock time (by default
  // 1000 ms for each tick, enough to tell them apart).
  const details = (
    ticks: number | null,
    wall = ticks === null ? null : ticks * 1000,
  ): ProcessDetails => ({
    pid: '12',
    name: 'sleep',
    command_line: 'sleep 600',
    executable: '/usr/bin/sleep',
    start_time: wall,
    start_ticks: ticks,
    elapsed_seconds: 3,
    threads: 1,
    nice: 0,
    priority: 20,
    cgroup: null,
    unit: null,
    slice: null,
    open_files: 3,
    working_directory: '/',
  });
  const fresh: DetailsState = { pid: '12', details: null, ended: false };
  const open: DetailsState = { pid: '12', details: details(1000), ended: false };

  it('takes the first answer and the later ones of the same process', () => {
    expect(afterAnswer(fresh, { ok: true, details: details(1000) })).toEqual(open);
    const later = { ...details(1000), elapsed_seconds: 5 };
    expect(afterAnswer(open, { ok: true, details: later }).details).toBe(later);
  });

  it('marks the process ended when it is gone or its id names another process', () => {
    const gone = afterAnswer(open, { ok: false, error: 'No process found with PID 12' });
    expect(gone).toEqual({ ...open, ended: true });
    // A new process under the same id started later: the last details stay.
    const reused = afterAnswer(open, { ok: true, details: details(9000) });
    expect(reused).toEqual({ ...open, ended: true });
    // Nothing changes after that.
    expect(afterAnswer(gone, { ok: true, details: details(1000) })).toBe(gone);
    // Gone before the first answer.
    expect(afterAnswer(fresh, { ok: false, error: 'No process found with PID 12' }).ended).toBe(
      true,
    );
  });

  it('keeps the process after the wall clock was set, while its start in ticks stays', () => {
    // The clock stepped an hour ahead (NTP after a resume): the start read from the boot time
    // moves with it, the kernel's does not.
    const stepped = details(1000, 1000 * 1000 + 3600000);
    expect(afterAnswer(open, { ok: true, details: stepped })).toEqual({
      ...open,
      details: stepped,
    });
    // A start in wall-clock time only, from an older native side, ends nothing either.
    const older = { ...details(null, 5), start_ticks: undefined } as unknown as ProcessDetails;
    expect(afterAnswer(open, { ok: true, details: older }).ended).toBe(false);
  });

  it('keeps the state for other failures and answers that are not records', () => {
    expect(afterAnswer(open, { ok: false, error: 'No process found with PID 13' })).toBe(open);
    expect(afterAnswer(open, { ok: false, error: 'command get_process_details not found' })).toBe(
      open,
    );
    expect(afterAnswer(open, { ok: true, details: null as unknown as ProcessDetails })).toBe(open);
  });
});
