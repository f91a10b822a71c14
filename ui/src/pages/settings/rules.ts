// The editing rules of the settings page, apart from its elements.

/** The lowest refresh period the page accepts, in milliseconds. */
export const MIN_UPDATE_TIME = 1000;
const MAX_U32 = 4294967295;

/**
 * The period an update-time field's text stands for, or null when the edit is not taken (the
 * field then goes back to the stored value). Below 1000, empty or not a number is refused; so is
 * a fraction or a value beyond the largest period the settings file holds (an unsigned 32-bit
 * number), which the native side would refuse and the page would show as stored.
 */
export function acceptedUpdateTime(text: string): number | null {
  if (text.trim() === '') return null;
  const n = Number(text);
  if (!Number.isInteger(n) || n < MIN_UPDATE_TIME || n > MAX_U32) return null;
  return n;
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
