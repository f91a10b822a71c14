import type { ProcessDetails } from '../../../contract';

/** A running time as hours:minutes:seconds, hours past 24 included ("26:03:09"). */
export function formatElapsed(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  const hours = Math.floor(whole / 3600);
  const minutes = Math.floor((whole % 3600) / 60);
  const rest = whole % 60;
  const two = (n: number) => String(n).padStart(2, '0');
  return `${hours}:${two(minutes)}:${two(rest)}`;
}

/**
 * A start time (milliseconds since the Unix epoch) as a date and time of the page's language, in
 * the local time zone (`timeZone` only for tests).
 */
export function formatStartTime(ms: number, language: string, timeZone?: string): string {
  const options: Intl.DateTimeFormatOptions = { dateStyle: 'medium', timeStyle: 'medium' };
  if (timeZone) options.timeZone = timeZone;
  try {
    return new Intl.DateTimeFormat(language, options).format(ms);
  } catch {
    return new Intl.DateTimeFormat(undefined, options).format(ms);
  }
}

/** The panel's view of one process: its last details, and whether it has ended. */
export interface DetailsState {
  pid: string;
  details: ProcessDetails | null;
  ended: boolean;
}

/** True for the native side's answer about a process that is not there (any more). */
export function isGoneError(error: unknown, pid: string): boolean {
  return error === `No process found with PID ${pid}`;
}

// The kernel's start of the process an answer is about, when the answer gives one.
function startTicks(details: ProcessDetails): number | null {
  return typeof details.start_ticks === 'number' ? details.start_ticks : null;
}

/**
 * The state after an answer of `get_process_details`. The panel stays on the process it opened
 * on: an answer about another process under the same id (another start, as the kernel counts
 * it: the first one ended and its id was given out again) means that process has ended, and so
 * does the native side's "No process found". The start in wall-clock time is no measure of
 * that: it moves whenever the clock is set. Nothing changes once it has ended.
 */
export function afterAnswer(
  state: DetailsState,
  answer: { ok: true; details: ProcessDetails } | { ok: false; error: unknown },
): DetailsState {
  if (state.ended) return state;
  if (!answer.ok) {
    return isGoneError(answer.error, state.pid) ? { ...state, ended: true } : state;
  }
  const { details } = answer;
  if (details === null || typeof details !== 'object') return state;
  const first = state.details === null ? null : startTicks(state.details);
  const now = startTicks(details);
  if (first !== null && now !== null && now !== first) return { ...state, ended: true };
  return { ...state, details };
}
