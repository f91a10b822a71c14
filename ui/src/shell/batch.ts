// Reads asked together: a page that refreshes several figures on one tick sends them as one
// `batch` message and hands each entry of the answer to the read asked at its place.
import type { BatchCommand, CommandAnswer, NoArgsCommand } from './commands';

/** One read of a batch: its command, what takes its answer, and how its failure is told. */
export interface BatchRead {
  cmd: NoArgsCommand;
  onData: (answer: unknown) => void;
  /** Logged with the error when the read fails (default "Error fetching data:"); null: not. */
  errorText?: string | null;
  /** Called with the error after it is logged. */
  onError?: (error: unknown) => void;
}

/** A read of command `K`, its answer typed as the command's. */
export function batchRead<K extends NoArgsCommand>(
  cmd: K,
  onData: (answer: CommandAnswer<K>) => void,
  options: Pick<BatchRead, 'errorText' | 'onError'> = {},
): BatchRead {
  return { cmd, onData: onData as (answer: unknown) => void, ...options };
}

/** The `commands` argument of a batch of `reads`. */
export function batchCommands(reads: readonly BatchRead[]): BatchCommand[] {
  return reads.map((r) => ({ cmd: r.cmd }));
}

function failRead(read: BatchRead, error: unknown): void {
  const { errorText = 'Error fetching data:', onError } = read;
  if (errorText !== null) console.error(errorText, error);
  onError?.(error);
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null;

/**
 * Hands entry i of a batch's answer to `reads[i]`: an `ok` entry to its onData, an `error` entry
 * (or a missing or unreadable one) to its failure. A read whose onData throws does not keep the
 * others from their answers.
 */
export function deliverBatch(reads: readonly BatchRead[], answer: unknown): void {
  const entries = Array.isArray(answer) ? (answer as unknown[]) : [];
  reads.forEach((read, i) => {
    const entry = entries[i];
    if (isObject(entry) && 'ok' in entry) {
      try {
        read.onData(entry.ok);
      } catch (e) {
        failRead(read, e);
      }
    } else if (isObject(entry) && 'error' in entry) {
      failRead(read, entry.error);
    } else {
      failRead(read, `no answer for ${read.cmd} in the batch`);
    }
  });
}

/** The whole batch failed (no connection, a far side without batches): every read fails. */
export function failBatch(reads: readonly BatchRead[], error: unknown): void {
  for (const read of reads) failRead(read, error);
}
