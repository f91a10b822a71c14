// Calls the start page needs, sent as soon as the script runs: before the settings, the
// translations and the first draw, so that the native side builds the answer while the page sets
// itself up. The first poll of the same command takes that answer instead of asking again.
import { callCommand } from './callCommand';
import type { CommandAnswer, NoArgsCommand } from './commands';

// Older than this, an early answer is left unused: the poll asks afresh. A window hidden at
// start, for one, polls only once it is shown, and then wants rows of that moment.
export const EARLY_ANSWER_MS = 2000;

interface Early {
  asked: number;
  answer: Promise<unknown>;
}

const early = new Map<NoArgsCommand, Early>();

/** Sends `cmd` now; its answer waits for `takeEarly`. */
export function askEarly(cmd: NoArgsCommand): void {
  const answer = callCommand(cmd);
  // A failure nobody takes is not an unhandled rejection: the poll that would take it asks again.
  answer.catch(() => undefined);
  early.set(cmd, { asked: performance.now(), answer });
}

/**
 * The answer of the early call of `cmd`, once: undefined when there was none, it was taken
 * already, or it was asked more than EARLY_ANSWER_MS ago.
 */
export function takeEarly<K extends NoArgsCommand>(cmd: K): Promise<CommandAnswer<K>> | undefined {
  const entry = early.get(cmd);
  early.delete(cmd);
  if (!entry || performance.now() - entry.asked > EARLY_ANSWER_MS) return undefined;
  return entry.answer as Promise<CommandAnswer<K>>;
}
