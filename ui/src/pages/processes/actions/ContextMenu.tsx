import { Fragment } from 'react';
import { useTranslation } from 'react-i18next';
import { MENU_ENTRIES, menuStep, type Action } from './actions';
import { useMenuFrame } from './useMenuFrame';
import { processName } from './processName';
import { MenuBox } from './styles';

interface Props {
  /** Where the menu opens, in window coordinates: the pointer, or the selected row. */
  x: number;
  y: number;
  /** For a menu under a row, the row's top: the menu goes above the row when it has no room. */
  above?: number;
  /** The process the menu acts on: its first line names it ("sleep (4711)"). */
  pid: string;
  name: string | null;
  /** False on the greyed rows of a lost connection: the signals are shown, not sent. */
  signals?: boolean;
  onAction: (action: Action) => void;
  /**
   * Closes the menu without an action: a press elsewhere (the focus goes where it was pressed)
   * or Tab (`toTable`: the focus goes back to the table). Escape is the page's.
   */
  onClose: (toTable: boolean) => void;
}

/**
 * The row menu: the process's name and pid, then End, Kill, Stop, Continue, Details. It takes the
 * keyboard while it is open.
 */
export function ContextMenu({ x, y, above, pid, name, signals = true, onAction, onClose }: Props) {
  const { t } = useTranslation();
  const { box, items, active, setActive, place } = useMenuFrame(x, y, above, onClose);

  return (
    <MenuBox
      ref={box}
      role="menu"
      aria-label={`${t('proc.menu.label')}: ${[name, pid].filter(Boolean).join(' ')}`}
      data-role="process-menu"
      style={{ left: place.left, top: place.top }}
      onContextMenu={(event) => event.preventDefault()}
      onKeyDown={(event) => {
        const next = menuStep(active, event.key, MENU_ENTRIES.length);
        if (next !== null) {
          event.preventDefault();
          setActive(next);
        } else if (event.key === 'Tab') {
          event.preventDefault();
          onClose(true);
        }
      }}
    >
      {/* Which process the entries act on; no entry itself (the keys pass it by), and the menu's
          name already says it to a screen reader. */}
      <div data-role="menu-subject" title={processName(name, pid)} aria-hidden="true">
        {name !== null && <span data-role="menu-subject-name">{name}</span>}
        <span>{name === null ? `(${pid})` : ` (${pid})`}</span>
      </div>
      <hr />
      {MENU_ENTRIES.map((entry, i) => (
        <Fragment key={entry.label}>
          {/* The signals above, the details apart. */}
          {entry.action.kind === 'details' && <hr />}
          <button
            ref={(element) => {
              items.current[i] = element;
            }}
            type="button"
            role="menuitem"
            tabIndex={i === active ? 0 : -1}
            data-action={entry.action.kind === 'signal' ? entry.action.signal : 'details'}
            aria-disabled={entry.action.kind === 'signal' && !signals ? true : undefined}
            onFocus={() => setActive(i)}
            onClick={() => {
              if (entry.action.kind !== 'signal' || signals) onAction(entry.action);
            }}
          >
            {t(entry.label)}
          </button>
        </Fragment>
      ))}
    </MenuBox>
  );
}
