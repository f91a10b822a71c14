// The graphics card view's list of processes: which entries of a get_gpu_processes answer it
// shows, in which order, and their texts.
import type { GpuProcess } from '../../contract';
import { processMemoryText } from '../../shell/units';

/** How many processes the view lists. */
export const GPU_PROCESS_LIMIT = 5;

/**
 * The processes using the card named `card`, busiest first: by busy share (unknown last), then
 * by memory (unknown last), then by pid. At most `limit` of them.
 */
export function busiestOnCard(
  list: readonly GpuProcess[],
  card: string | null | undefined,
  limit = GPU_PROCESS_LIMIT,
): GpuProcess[] {
  if (card == null) return [];
  const known = (v: number | null) => (v == null || !Number.isFinite(v) ? -1 : v);
  return list
    .filter((p) => p.card === card)
    .sort(
      (a, b) => known(b.busy) - known(a.busy) || known(b.memory) - known(a.memory) || a.pid - b.pid,
    )
    .slice(0, limit);
}

/** "37.5 %", or a dash when unknown. */
export function gpuBusyText(busy: number | null): string {
  return busy == null || !Number.isFinite(busy) ? '—' : `${busy.toFixed(1)} %`;
}

/** The memory as the process table writes sizes, or a dash when unknown. */
export function gpuMemoryText(memory: number | null): string {
  return memory == null ? '—' : processMemoryText(memory);
}
