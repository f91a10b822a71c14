import { useTranslation } from 'react-i18next';
import { menuStep } from '../actions/actions';
import { useMenuFrame } from '../actions/useMenuFrame';
import { MenuBox } from '../actions/styles';

/** The app row menu's entries: a signal for every process of the app. */
export const APP_MENU_ENTRIES = [
  { signal: 'term', label: 'proc.apps.end_all' },
  { signal: 'kill', label: 'proc.apps.kill_all' },
] as const;

export type AppSignal = (typeof APP_MENU_ENTRIES)[number]['signal'];

interface Props {
  x: number;
  y: number;
  above?: number;
  /** The app's name and its number of processes, on the menu's first line. */
  name: string;
  count: number;
  /** False on the greyed rows of a lost connection. */
  signals: boolean;
  onChoose: (signal: AppSignal) => void;
  onClose: (toTable: boolean) => void;
}

/**
 * An app row's menu: End and Kill for all its processes (each asks for a confirmation first). It
 * takes the keyboard while it is open, as the process menu does.
 */
export function AppMenu({ x, y, above, name, count, signals, onChoose, onClose }: Props) {
  const { t } = useTranslation();
  const { box, items, active, setActive, place } = useMenuFrame(x, y, above, onClose);

  const subject = t('proc.apps.subject', { name, count });
  return (
    <MenuBox
      ref={box}
      role="menu"
      aria-label={`${t('proc.apps.menu_label')}: ${subject}`}
      data-role="app-menu"
      style={{ left: place.left, top: place.top }}
      onContextMenu={(event) => event.preventDefault()}
      onKeyDown={(event) => {
        const next = menuStep(active, event.key, APP_MENU_ENTRIES.length);
        if (next !== null) {
          event.preventDefault();
          setActive(next);
        } else if (event.key === 'Tab' || event.key === 'Escape') {
          // Escape closes this menu only: the page's Escape would clear the selection too.
          event.preventDefault();
          event.stopPropagation();
          onClose(true);
        }
      }}
    >
      <div data-role="menu-subject" title={subject} aria-hidden="true">
        <span data-role="menu-subject-name">{subject}</span>
      </div>
      <hr />
      {APP_MENU_ENTRIES.map((entry, i) => (
        <button
          key={entry.signal}
          ref={(element) => {
            items.current[i] = element;
          }}
          type="button"
          role="menuitem"
          tabIndex={i === active ? 0 : -1}
          data-action={entry.signal}
          aria-disabled={signals ? undefined : true}
          onFocus={() => setActive(i)}
          onClick={() => {
            if (signals) onChoose(entry.signal);
          }}
        >
          {t(entry.label)}
        </button>
      ))}
    </MenuBox>
  );
}
