import {
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type Dispatch,
  type MouseEvent,
  type RefObject,
  type SetStateAction,
} from 'react';
import { callCommand } from '../../../shell/callCommand';
import type { Action } from './actions';
import { ContextMenu } from './ContextMenu';
import { rowName } from './processName';
import { identityOf, rowStart, type ProcessIdentity } from './identity';
import { DetailsPanel } from '../details/DetailsPanel';
import { GRID_SELECTOR, type TableColors } from '../table/ProcessTable';
import { revealRow } from '../table/useTableKeys';
import { processKey, type Selection } from '../selection';
import type { ProcessRow, SignalName } from '../../../contract';
import { useActionKeys } from './useActionKeys';
import { isGroupKey } from '../apps/groupKey';

interface Options {
  selection: Selection;
  setSelection: Dispatch<SetStateAction<Selection>>;
  displayed: readonly ProcessRow[];
  /** The table's refresh period, at which the details are asked for again. */
  period: number;
  killBar: boolean;
  /** False while the rows are the last ones of a lost connection: no signal can be sent. */
  acting: boolean;
  /** The page's scrolling area, which holds the table. */
  scroller: RefObject<HTMLDivElement | null>;
  colors: TableColors;
  /** A group row of the Apps view (isGroupKey): its menu at a point or beside its row, and
   * Delete on it. Such a row has no details and no signals of its own. */
  groupMenu?: (key: string, at: { x: number; y: number } | null) => void;
  groupEnd?: (key: string) => void;
}

interface MenuAt {
  pid: string;
  /** The process's start when the menu opened, sent with its signals. */
  start: number | null;
  /** The process's name when the menu opened: it names the row that was pointed at. */
  name: string | null;
  /** Where it opens; null while the keyboard's menu waits for its row to scroll into view. */
  at: { x: number; y: number; above?: number } | null;
}

// How many frames the keyboard's menu waits for its row to be drawn.
const MENU_WAIT_FRAMES = 30;

// The drawn row of a process in the page's area.
function rowElement(area: HTMLElement | null, pid: string): Element | undefined {
  const rows = area ? [...area.querySelectorAll('tr[data-pid]')] : [];
  return rows.find((tr) => tr.getAttribute('data-pid') === pid);
}

/**
 * Sends `signal` to the process, with its start: a pid that now names another process is
 * refused. The next refresh of the table shows what it did.
 */
export function sendSignal({ pid, start }: ProcessIdentity, signal: SignalName) {
  callCommand('signal_process', { pid, signal, start_ticks: start }).then(
    () => console.log('Signal sent:', signal, pid),
    (error: unknown) => console.error('Failed to signal process:', error),
  );
}

// The row of a pointer event: the drawn row under it, by the pid it carries.
function rowPid(event: MouseEvent): string | null {
  const target = event.target instanceof Element ? event.target : null;
  return target?.closest('tr[data-pid]')?.getAttribute('data-pid') ?? null;
}

/**
 * What the page does to a process besides the kill button: the row menu (right click, the Menu
 * key, Shift+F10), the details panel (the menu, Enter, a double click), End with Delete and the
 * steps of Escape. Gives the handlers for the page's area and the menu and panel to draw in it.
 */
export function useRowActions(o: Options) {
  const { selection, setSelection, displayed, period, killBar, acting, scroller, colors } = o;
  const { groupMenu, groupEnd } = o;
  const [menu, setMenu] = useState<MenuAt | null>(null);
  // A menu open when the connection is lost closes; one opened after it has no signals.
  const [wasActing, setWasActing] = useState(acting);
  if (wasActing !== acting) {
    setWasActing(acting);
    if (!acting) setMenu(null);
  }
  const [details, setDetails] = useState<ProcessIdentity | null>(null);
  // The rows as last drawn, for the keyboard's menu to name its process.
  const shown = useRef(displayed);
  useLayoutEffect(() => {
    shown.current = displayed;
  });

  const focusTable = useCallback(
    () =>
      scroller.current?.querySelector<HTMLElement>(GRID_SELECTOR)?.focus({ preventScroll: true }),
    [scroller],
  );

  // From the keyboard the menu opens beside the process's row, scrolled into view first: the
  // table draws only the rows in view, so the menu is placed once the row is drawn (below). An
  // open menu stays where it is.
  const openMenu = useCallback(
    (pid: string) => {
      if (isGroupKey(pid)) {
        groupMenu?.(pid, null);
        return;
      }
      const area = scroller.current;
      const table = area?.querySelector<HTMLTableElement>('table');
      const position = shown.current.findIndex((r) => processKey(r) === pid);
      const pitch =
        rowElement(area, pid)?.getBoundingClientRect().height ??
        area?.querySelector('tr[data-pid]')?.getBoundingClientRect().height;
      if (area && table && position >= 0 && pitch) revealRow(area, table, position, pitch);
      const row = shown.current[position];
      setMenu((m) =>
        m?.pid === pid ? m : { pid, start: rowStart(row), name: rowName(row), at: null },
      );
    },
    [scroller, groupMenu],
  );
  // The row is drawn at the latest a few frames after the scroll; a process that left the list
  // meanwhile gets its menu mid-page.
  const waiting = menu !== null && menu.at === null ? menu.pid : null;
  useLayoutEffect(() => {
    if (waiting === null) return;
    let frame = 0;
    const look = (tries: number) => {
      const area = scroller.current;
      const rect = rowElement(area, waiting)?.getBoundingClientRect();
      const box = area?.getBoundingClientRect();
      if (!rect && tries < MENU_WAIT_FRAMES) {
        frame = requestAnimationFrame(() => look(tries + 1));
        return;
      }
      const at = rect
        ? { x: rect.left + 24, y: rect.bottom, above: rect.top }
        : {
            x: (box?.left ?? 0) + (box?.width ?? 0) / 3,
            y: (box?.top ?? 0) + (box?.height ?? 0) / 3,
          };
      setMenu((m) => (m?.pid === waiting && m.at === null ? { ...m, at } : m));
    };
    look(0);
    return () => cancelAnimationFrame(frame);
  }, [waiting, scroller]);

  const closeMenu = useCallback(
    (toTable = true) => {
      setMenu(null);
      if (toTable) focusTable();
    },
    [focusTable],
  );
  const closeDetails = useCallback(() => {
    setDetails(null);
    focusTable();
  }, [focusTable]);
  const openDetails = useCallback((pid: string) => {
    if (!isGroupKey(pid)) setDetails(identityOf(shown.current, pid));
  }, []);
  const end = useCallback(
    (pid: string) => {
      if (isGroupKey(pid)) groupEnd?.(pid);
      else if (acting) sendSignal(identityOf(shown.current, pid), 'term');
    },
    [acting, groupEnd],
  );
  const clearSelection = useCallback(() => setSelection(null), [setSelection]);

  const onKeyDown = useActionKeys({
    selected: selection,
    menuOpen: menu !== null,
    detailsOpen: details !== null,
    openMenu,
    openDetails,
    end,
    closeMenu,
    closeDetails,
    clearSelection,
  });

  // A press that opened the menu is not also a click on the row: some pointers (WebKit's
  // automation among them) end a right press with a release and a click of the main button,
  // which would unselect the row the menu is about.
  const menuPress = useRef(false);
  const onMouseDownCapture = useCallback(() => {
    menuPress.current = false;
  }, []);
  const onClickCapture = useCallback((event: MouseEvent) => {
    if (!menuPress.current || rowPid(event) === null) return;
    menuPress.current = false;
    event.stopPropagation();
  }, []);

  const onContextMenu = useCallback(
    (event: MouseEvent) => {
      menuPress.current = true;
      const pid = rowPid(event);
      if (pid !== null && isGroupKey(pid)) {
        event.preventDefault();
        setSelection(pid);
        setMenu(null);
        groupMenu?.(pid, { x: event.clientX, y: event.clientY });
        return;
      }
      if (pid !== null) {
        event.preventDefault();
        setSelection(pid);
        const row = displayed.find((r) => processKey(r) === pid);
        setMenu({
          pid,
          start: rowStart(row),
          name: rowName(row),
          at: { x: event.clientX, y: event.clientY },
        });
        return;
      }
      // The Menu key and Shift+F10 also send this event, to the table that has the focus.
      const onTable = event.target instanceof Element && event.target.closest(GRID_SELECTOR);
      if (!onTable) return;
      event.preventDefault();
      if (selection !== null) openMenu(selection);
    },
    [selection, setSelection, openMenu, displayed, groupMenu],
  );

  // Its two clicks selected and unselected the row: the double click selects it again.
  const onDoubleClick = useCallback(
    (event: MouseEvent) => {
      const pid = rowPid(event);
      if (pid === null || isGroupKey(pid)) return;
      setSelection(pid);
      openDetails(pid);
    },
    [setSelection, openDetails],
  );

  const onAction = (action: Action) => {
    if (!menu) return;
    if (action.kind === 'signal' && !acting) return;
    closeMenu();
    if (action.kind === 'signal') sendSignal(menu, action.signal);
    else setDetails({ pid: menu.pid, start: menu.start });
  };

  const style = useMemo(
    () =>
      ({
        '--menu-bg': colors.bodyBackground,
        '--menu-fg': colors.body,
        '--menu-hover-bg': colors.headBackground,
        '--menu-hover-fg': colors.head,
        '--panel-head-bg': colors.headBackground,
        '--panel-head-fg': colors.head,
      }) as CSSProperties,
    [colors],
  );

  const overlays = (
    <>
      {menu?.at && (
        <ContextMenu
          x={menu.at.x}
          y={menu.at.y}
          above={menu.at.above}
          pid={menu.pid}
          name={menu.name}
          signals={acting}
          onAction={onAction}
          onClose={closeMenu}
        />
      )}
      {details !== null && (
        <DetailsPanel
          key={details.pid}
          pid={details.pid}
          start={details.start}
          period={period}
          killBar={killBar}
          onClose={closeDetails}
        />
      )}
    </>
  );
  const handlers = {
    onKeyDown,
    onContextMenu,
    onDoubleClick,
    onMouseDownCapture,
    onClickCapture,
  };
  return { handlers, style, overlays };
}
