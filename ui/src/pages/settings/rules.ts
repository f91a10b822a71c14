// The editing rules of the settings page, apart from its elements.

/** The lowest refresh period the page accepts, in milliseconds. */
export const MIN_UPDATE_TIME = 1000;
/** The longest: the longest delay a page timer can wait (a longer one would fire at once). */
export const MAX_UPDATE_TIME = 2147483647;
/** What the arrow keys add or take away. */
export const UPDATE_TIME_STEP = 100;

/**
 * The period an update-time field's text stands for, or null while the text is not a whole
 * number from 1000 to 2147483647 (empty, a sign, a fraction, letters, too small or too large):
 * the field is then marked and nothing is sent.
 */
export function acceptedUpdateTime(text: string): number | null {
  const digits = text.trim();
  if (!/^[0-9]+$/.test(digits)) return null;
  const n = Number(digits);
  return n >= MIN_UPDATE_TIME && n <= MAX_UPDATE_TIME ? n : null;
}

/**
 * The period after an arrow key: one step up or down from the field's text, or from the stored
 * period while the text is not one, kept within the accepted range.
 */
export function steppedUpdateTime(text: string, stored: unknown, direction: 1 | -1): number {
  const from = acceptedUpdateTime(text) ?? (typeof stored === 'number' ? stored : MIN_UPDATE_TIME);
  const next = from + direction * UPDATE_TIME_STEP;
  return Math.min(Math.max(next, MIN_UPDATE_TIME), MAX_UPDATE_TIME);
}

/** Unticking takes `field` out of the list; ticking appends it at the end. */
export function toggleColumn(columns: readonly string[], field: string): string[] {
  return columns.includes(field) ? columns.filter((c) => c !== field) : [...columns, field];
}

/**
 * The value a colour chooser can show for a stored colour: "#rrggbb" in lower case. Three-digit
 * colours are written out; anything else (a hand-edited name or rgb() text) shows as black until
 * a new colour is chosen.
 */
export function chooserColor(color: unknown): string {
  if (typeof color !== 'string') return '#000000';
  if (/^#[0-9a-f]{6}$/i.test(color)) return color.toLowerCase();
  if (/^#[0-9a-f]{3}$/i.test(color)) {
    return `#${[...color.slice(1)].map((c) => c + c).join('')}`.toLowerCase();
  }
  return '#000000';
}

/**
 * The translation key of a setting's field text: the section prefix, "_config.", and the rest of
 * the setting's name (`heatbar_color_one` is labelled by `heatbar_config.color_one`).
 */
export function fieldLabelKey(setting: string): string {
  const cut = setting.indexOf('_');
  return `${setting.slice(0, cut)}_config.${setting.slice(cut + 1)}`;
}
