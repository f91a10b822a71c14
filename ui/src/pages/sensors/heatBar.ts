// The heat bar splits the way to the critical temperature into ten bands of ten percent, each
// drawn in its own colour up to the reading.

/** The ten heat-bar colour settings, band 1 (coolest) first. */
export const HEATBAR_KEYS = [
  'heatbar_color_one',
  'heatbar_color_two',
  'heatbar_color_three',
  'heatbar_color_four',
  'heatbar_color_five',
  'heatbar_color_six',
  'heatbar_color_seven',
  'heatbar_color_eight',
  'heatbar_color_nine',
  'heatbar_color_ten',
] as const;

export interface HeatSegment {
  /** Band number, 1 to 10. */
  band: number;
  /** Width in percent of the whole bar, above 0. */
  width: number;
}

/**
 * The coloured segments for `value` degrees: measured against `critical`, or against 100 when
 * the chip reports no (or a zero) critical temperature. The bar fills from the left up to the
 * reading's percentage, capped at 100; a reading at or below 0 (or not a number) gives no segment.
 */
export function heatBarSegments(value: number, critical: number | null | undefined): HeatSegment[] {
  const reference = critical === null || critical === undefined || critical === 0 ? 100 : critical;
  const p = Math.min(100, (value / reference) * 100);
  const segments: HeatSegment[] = [];
  if (!Number.isFinite(p)) return segments;
  for (let band = 1; band <= 10; band++) {
    const width = Math.min(p, 10 * band) - 10 * (band - 1);
    if (width > 0) segments.push({ band, width });
  }
  return segments;
}
