import type { ShadeRule } from './columns';
import { parseDecimal, sizeInKb } from '../search/parse';
import type { Sums } from './sums';

/** How much lighter than the body background a cell is drawn: 0 leaves it unshaded. */
export type ShadeAmount = 0 | 0.05 | 0.1 | 0.15;

export const SHADE_AMOUNTS: readonly ShadeAmount[] = [0.05, 0.1, 0.15];

function cpuShade(value: unknown): ShadeAmount {
  const usage = parseDecimal(value);
  if (usage > 20) return 0.15;
  if (usage > 5) return 0.1;
  if (usage > 3) return 0.05;
  return 0;
}

// The cell's share of its column's sum, in percent; a sum of 0 counts as 1.
function shareShade(value: unknown, sum: number): ShadeAmount {
  const share = (sizeInKb(value) / (sum === 0 ? 1 : sum)) * 100;
  if (share > 10) return 0.15;
  if (share > 5) return 0.1;
  return 0;
}

/**
 * The shading of one body cell. The usage columns get lighter the larger their value
 * (CPU) or their share of the column's sum (memory and the disk columns, whose sums are the
 * memory, read and write sums). A NaN value is never shaded.
 */
export function shadeAmount(rule: ShadeRule, value: unknown, sums: Sums): ShadeAmount {
  switch (rule) {
    case 'none':
      return 0;
    case 'cpu':
      return cpuShade(value);
    case 'memory':
      return shareShade(value, sums.memory);
    case 'read':
      return shareShade(value, sums.read);
    case 'write':
      return shareShade(value, sums.write);
  }
}
