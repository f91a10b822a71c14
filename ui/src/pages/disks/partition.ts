import type { Partition } from '../../contract';
import { formatDecimalUnits } from '../../shell/units';

/** What an item of a partition bar stands for; it picks the item's colour. */
export type ItemKind = 'name' | 'size' | 'mount_point' | 'file_system' | 'usage';

export interface PartitionItem {
  kind: ItemKind;
  text: string;
}

const known = (n: number | null | undefined): n is number => typeof n === 'number' && n !== 0;
const filled = (s: string | null | undefined): s is string => typeof s === 'string' && s !== '';

/**
 * The used share of the partition in percent, or null when the usage is unknown (not mounted, or
 * either figure 0): then no fill is drawn. Held to 100 for a file system that reports odd figures.
 */
export function usedPercent(p: Pick<Partition, 'used_space' | 'total_space'>): number | null {
  if (!known(p.used_space) || !known(p.total_space)) return null;
  return Math.min(100, (p.used_space / p.total_space) * 100);
}

/**
 * The text items of a partition bar, left to right, each only when its condition holds: the
 * name always; the size only when the file system's total is unknown; the mount point and file
 * system when present; "used / total" when both are known and not 0.
 */
export function partitionItems(p: Partition): PartitionItem[] {
  const items: PartitionItem[] = [{ kind: 'name', text: p.name }];
  if (!known(p.total_space)) items.push({ kind: 'size', text: formatDecimalUnits(p.size) });
  if (filled(p.mount_point)) items.push({ kind: 'mount_point', text: p.mount_point });
  if (filled(p.file_system)) items.push({ kind: 'file_system', text: p.file_system });
  if (usedPercent(p) !== null) {
    items.push({
      kind: 'usage',
      text: `${formatDecimalUnits(p.used_space)} / ${formatDecimalUnits(p.total_space)}`,
    });
  }
  return items;
}
