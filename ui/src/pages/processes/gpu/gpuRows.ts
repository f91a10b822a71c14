import type { GpuProcess, ProcessRow } from '../../../contract';
import { sizeText } from '../tree/subtreeText';

/** The table's two graphics-card columns. */
export const GPU_COLUMN_KEYS: readonly string[] = ['gpu_usage', 'gpu_memory'];

/** Whether any chosen column of the table is a graphics-card one. */
export function wantsGpu(tableValues: readonly unknown[]): boolean {
  return tableValues.some((v) => typeof v === 'string' && GPU_COLUMN_KEYS.includes(v));
}

interface Use {
  busy: number | null;
  /** Bytes. */
  memory: number | null;
}

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

// A figure summed over a process's cards: absent only when no card gives it.
const add = (a: number | null, b: unknown): number | null =>
  finite(b) && b >= 0 ? (a ?? 0) + b : a;

/**
 * Each process's use of the graphics cards, by pid, summed over the cards it uses. Entries that
 * are not objects or have no whole pid are passed over: the answer is outside input.
 */
export function gpuUseByPid(entries: readonly unknown[]): Map<string, Use> {
  const uses = new Map<string, Use>();
  for (const entry of entries) {
    if (entry === null || typeof entry !== 'object') continue;
    const { pid, busy, memory } = entry as Partial<GpuProcess>;
    if (!Number.isSafeInteger(pid)) continue;
    const key = String(pid);
    const use = uses.get(key) ?? { busy: null, memory: null };
    uses.set(key, { busy: add(use.busy, busy), memory: add(use.memory, memory) });
  }
  return uses;
}

/**
 * The rows with `gpu_usage` (percent, two decimals, as `cpu_usage`) and `gpu_memory` (a size, as
 * `memory`) set from the graphics cards' answer; null for a process that uses no card or whose
 * card does not give that figure. Every row carries the two keys, so the columns show.
 */
export function withGpuUse(
  rows: readonly ProcessRow[],
  uses: ReadonlyMap<string, Use>,
): ProcessRow[] {
  return rows.map((row) => {
    const use = uses.get(String(row.pid));
    return {
      ...row,
      gpu_usage: use?.busy == null ? null : use.busy.toFixed(2),
      gpu_memory: use?.memory == null ? null : sizeText(use.memory / 1024),
    };
  });
}
