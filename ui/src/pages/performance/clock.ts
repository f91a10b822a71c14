/** Labels a graph keeps on its horizontal axis, one per tick of its clock. */
export const LABEL_COUNT = 20;

/** The label of one tick: the time since the clock started, in seconds, followed by 's'. */
export function clockLabel(tick: number, periodMs: number): string {
  return `${(tick * periodMs) / 1000}s`;
}

/** The labels after one more tick: the last 19 labels followed by the new one. */
export function nextLabels(labels: readonly string[], tick: number, periodMs: number): string[] {
  const kept =
    labels.length >= LABEL_COUNT ? labels.slice(labels.length - (LABEL_COUNT - 1)) : labels.slice();
  kept.push(clockLabel(tick, periodMs));
  return kept;
}

/**
 * The labels after the graph's clock went from `lastTick` to `tick`: one label for each tick
 * passed (several after a hidden window shown again), or the label of `tick` once more when
 * none passed (a step for the same tick).
 */
export function labelsThrough(
  labels: readonly string[],
  lastTick: number,
  tick: number,
  periodMs: number,
): string[] {
  if (tick <= lastTick) return nextLabels(labels, tick, periodMs);
  let out = labels.slice();
  for (let t = Math.max(lastTick + 1, tick - LABEL_COUNT + 1); t <= tick; t++) {
    out = nextLabels(out, t, periodMs);
  }
  return out;
}
