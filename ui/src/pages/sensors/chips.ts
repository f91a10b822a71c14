import type { HwMonData } from '../../contract';

/**
 * The chips to draw, in drawing order: those with at least one sensor, most sensors first; chips
 * with equal counts keep the order of the answer (the sort is stable).
 */
export function orderChips(chips: readonly HwMonData[]): HwMonData[] {
  return chips
    .filter((chip) => Array.isArray(chip.sensors) && chip.sensors.length > 0)
    .sort((a, b) => b.sensors.length - a.sensors.length);
}
