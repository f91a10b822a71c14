/** A byte amount in decimal units, as the shell's unit formatter gives it. */
export interface UnitValue {
  value: number;
  unit: string;
}

const UNIT_STEPS: Readonly<Record<string, number>> = { GB: 1e9, MB: 1e6, KB: 1e3, B: 1 };

/** The whole number of the total's unit that tops the memory graph (16 for 16.78 GB). */
export function memoryTop(total: UnitValue): number {
  return Math.floor(total.value);
}

/**
 * One memory graph sample: the active bytes in the total's unit, two decimals (an active of
 * 800000000 with a total in GB gives 0.8). An absent active figure is a gap, not a 0.
 */
export function memorySample(active: number | null | undefined, total: UnitValue): number {
  if (typeof active !== 'number' || !Number.isFinite(active)) return Number.NaN;
  const step = UNIT_STEPS[total.unit] ?? 1;
  return Math.round((active / step) * 100) / 100;
}
