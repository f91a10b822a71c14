import type { DiskRecord } from './records';
import { appendBounded, decimalOrZero, DISK_HISTORY } from './history';

/** The read and write histories of one disk (kilobytes per second) and its byte totals. */
export interface DiskHistory {
  readHistory: number[];
  writeHistory: number[];
  total_read: number | null;
  total_write: number | null;
}

/** Disk histories by disk name, in the order of the last answer. */
export type DiskHistories = ReadonlyMap<string, DiskHistory>;

export const NO_DISKS: DiskHistories = new Map();

/**
 * The histories after one answer of the disk list: exactly the disks of the answer, in its
 * order. A disk seen for the first time starts from one 0 sample; a disk missing from the
 * answer is dropped, so if it comes back it starts again.
 */
export function updateDiskHistories(previous: DiskHistories, disks: readonly DiskRecord[]): DiskHistories {
  const next = new Map<string, DiskHistory>();
  for (const disk of disks) {
    if (typeof disk?.name !== 'string') continue;
    const before = previous.get(disk.name) ?? { readHistory: [0], writeHistory: [0] };
    next.set(disk.name, {
      readHistory: appendBounded(before.readHistory, decimalOrZero(disk.read_speed), DISK_HISTORY),
      writeHistory: appendBounded(before.writeHistory, decimalOrZero(disk.write_speed), DISK_HISTORY),
      total_read: disk.total_read ?? null,
      total_write: disk.total_write ?? null,
    });
  }
  return next;
}
