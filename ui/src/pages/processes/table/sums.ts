import { orZero, parseDecimal, sizeInKb } from '../search/parse';
import type { ProcessRow } from '../../../contract';

/** Totals over every row (filtered or not) that the shading and the header lines use. */
export interface Sums {
  /** Kilobytes of `memory`. */
  memory: number;
  /** Kilobytes of `read_disk_usage`. */
  read: number;
  /** Kilobytes of `write_disk_usage`. */
  write: number;
  /** Percent of `cpu_usage`. */
  cpu: number;
}

export function computeSums(rows: readonly ProcessRow[]): Sums {
  const sums: Sums = { memory: 0, read: 0, write: 0, cpu: 0 };
  for (const row of rows) {
    sums.memory += orZero(sizeInKb(row.memory));
    sums.read += orZero(sizeInKb(row.read_disk_usage));
    sums.write += orZero(sizeInKb(row.write_disk_usage));
    sums.cpu += orZero(parseDecimal(row.cpu_usage));
  }
  return sums;
}

/** The line printed above the CPU header: the CPU sum rounded to a whole percent. */
export function cpuHeaderLine(sums: Sums): string {
  return `${Math.round(sums.cpu)}%`;
}

/** The line above the memory header: the machine's used memory, or nothing while unknown. */
export function memoryHeaderLine(totalMemory: string | null | undefined): string | null {
  return totalMemory == null ? null : `${totalMemory}%`;
}
