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

/**
 * Ctrl+F, the search shortcut. The key is checked by its place as well as its letter, so it also
 * works with a keyboard layout whose F key writes another letter.
 */
export function isFindShortcut(event: {
  key: string;
  code?: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}): boolean {
  if (!event.ctrlKey || event.altKey || event.shiftKey || event.metaKey) return false;
  return event.key === 'f' || event.key === 'F' || event.code === 'KeyF';
}
