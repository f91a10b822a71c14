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
 * True for the hardware boot areas and the replay-protected area of an eMMC chip (mmcblk0boot0,
 * mmcblk0boot1, mmcblk0rpmb). The kernel lists them as block devices of their own, but they are
 * a few megabytes that the firmware reads at power-on: a person calls the chip (mmcblk0) the
 * disk, and its graphs show all of its traffic, so these get no entry of their own.
 */
export function isEmmcHardwareArea(name: string): boolean {
  return /^mmcblk\d+(boot\d+|rpmb)$/.test(name);
}

/**
 * The histories after one answer of the disk list: exactly the disks of the answer, in its
 * order, less the eMMC hardware areas. A disk seen for the first time starts from one 0 sample; a disk missing from the
 * answer is dropped, so if it comes back it starts again.
 */
export function updateDiskHistories(
  previous: DiskHistories,
  disks: readonly DiskRecord[],
): DiskHistories {
  const next = new Map<string, DiskHistory>();
  for (const disk of disks) {
    if (typeof disk?.name !== 'string' || isEmmcHardwareArea(disk.name)) continue;
    const before = previous.get(disk.name) ?? { readHistory: [0], writeHistory: [0] };
    next.set(disk.name, {
      readHistory: appendBounded(before.readHistory, decimalOrZero(disk.read_speed), DISK_HISTORY),
      writeHistory: appendBounded(
        before.writeHistory,
        decimalOrZero(disk.write_speed),
        DISK_HISTORY,
      ),
      total_read: disk.total_read ?? null,
      total_write: disk.total_write ?? null,
    });
  }
  return next;
}
