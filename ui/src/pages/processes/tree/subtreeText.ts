import type { SubtreeTotals } from './tree';

// Sizes as the table writes them: two decimals and the largest unit that keeps a whole part.
export function sizeText(kb: number): string {
  if (kb >= 1024 * 1024) return `${(kb / 1024 / 1024).toFixed(2)} Gb`;
  if (kb >= 1024) return `${(kb / 1024).toFixed(2)} Mb`;
  if (kb >= 1) return `${kb.toFixed(2)} Kb`;
  return `${(kb * 1024).toFixed(2)} B`;
}

/**
 * The subtree's figure for a column, as text, or null for a column that has no sum. The tooltip
 * of a collapsed node's cell shows it under the node's own figure.
 */
export function subtreeText(key: string, totals: SubtreeTotals): string | null {
  switch (key) {
    case 'memory':
      return sizeText(totals.memory);
    case 'cpu_usage':
      return `${totals.cpu.toFixed(2)} %`;
    case 'read_disk_usage':
      return sizeText(totals.read);
    case 'write_disk_usage':
      return sizeText(totals.write);
    case 'read_disk_speed':
      return `${sizeText(totals.readSpeed)}/s`;
    case 'write_disk_speed':
      return `${sizeText(totals.writeSpeed)}/s`;
    case 'gpu_usage':
      return `${totals.gpu.toFixed(2)} %`;
    case 'gpu_memory':
      return sizeText(totals.gpuMemory);
    default:
      return null;
  }
}
