/** The five destinations of the shell, by their fixed keys. */
export type PageKey = 'Proc' | 'Performance' | 'Sensors' | 'Disks' | 'Config';

export const START_PAGE: PageKey = 'Proc';

/** Alt + this character leads to the page. */
export const SHORTCUTS: Readonly<Record<string, PageKey>> = {
  '0': 'Config',
  '1': 'Proc',
  '2': 'Performance',
  '3': 'Sensors',
  '4': 'Disks',
};

/** The page a key press leads to, or null when it is not one of the shortcuts. */
export function shortcutTarget(event: { key: string; altKey: boolean }): PageKey | null {
  if (!event.altKey) return null;
  return Object.hasOwn(SHORTCUTS, event.key) ? SHORTCUTS[event.key] : null;
}
