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
