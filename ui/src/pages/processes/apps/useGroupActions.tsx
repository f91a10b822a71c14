import { useCallback, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import type { ProcessRow } from '../../../contract';
import { sendSignal } from '../actions/useRowActions';
import { processKey } from '../selection';
import { AppMenu, type AppSignal } from './AppMenu';
import { ConfirmSignal } from './ConfirmSignal';
import { groupInfo, type GroupInfo } from './groups';
import { groupTargets, type GroupSignal } from './groupSignals';

interface Options {
  /** The displayed rows, where the group rows are. */
  displayed: readonly ProcessRow[];
  /** Every process row of the same answer, for the starts sent with the signals. */
  rows: readonly ProcessRow[];
  acting: boolean;
  scroller: RefObject<HTMLDivElement | null>;
  focusTable: () => void;
}

interface MenuAt {
  info: GroupInfo;
  name: string;
  at: { x: number; y: number; above?: number };
}

/**
 * An app row's menu (End and Kill for all its processes) and the confirmation it asks for. The
 * menu opens from the row (a right click, the Menu key, Shift+F10); Delete on an app row asks
 * to end it. Services and the other processes have no menu: they are not one program.
 */
export function useGroupActions({ displayed, rows, acting, scroller, focusTable }: Options) {
  const [menu, setMenu] = useState<MenuAt | null>(null);
  const [request, setRequest] = useState<GroupSignal | null>(null);
  const [wasActing, setWasActing] = useState(acting);
  if (wasActing !== acting) {
    setWasActing(acting);
    if (!acting) {
      setMenu(null);
      setRequest(null);
    }
  }
  const latest = useRef({ displayed, rows });
  useLayoutEffect(() => {
    latest.current = { displayed, rows };
  });

  // The app of a group key, with its name as its row shows it.
  const appOf = (key: string) => {
    const row = latest.current.displayed.find((r) => processKey(r) === key);
    const info = groupInfo(row);
    return info?.kind === 'app' ? { info, name: String(row?.name ?? info.id) } : null;
  };

  /** Opens the menu of the app row `key` at a point, or beside its drawn row. */
  const openMenu = useCallback(
    (key: string, point: { x: number; y: number } | null) => {
      const app = appOf(key);
      if (app === null) return;
      let at: MenuAt['at'] | null = point;
      if (at === null) {
        const area = scroller.current;
        const tr = [...(area?.querySelectorAll('tr[data-pid]') ?? [])].find(
          (e) => e.getAttribute('data-pid') === key,
        );
        const rect = tr?.getBoundingClientRect();
        const box = area?.getBoundingClientRect();
        at = rect
          ? { x: rect.left + 24, y: rect.bottom, above: rect.top }
          : { x: (box?.left ?? 0) + 40, y: (box?.top ?? 0) + 40 };
      }
      setMenu({ ...app, at });
    },
    [scroller],
  );

  const ask = useCallback((info: GroupInfo, name: string, signal: AppSignal) => {
    const targets = groupTargets(info, latest.current.rows);
    if (targets.length > 0) setRequest({ signal, name, targets });
  }, []);

  /** Delete on an app row: asks to end all its processes. */
  const end = useCallback(
    (key: string) => {
      const app = appOf(key);
      if (app !== null && acting) ask(app.info, app.name, 'term');
    },
    [acting, ask],
  );

  const closeMenu = useCallback(
    (toTable: boolean) => {
      setMenu(null);
      if (toTable) focusTable();
    },
    [focusTable],
  );
  const cancel = () => {
    setRequest(null);
    focusTable();
  };
  const confirm = () => {
    if (request && acting) for (const target of request.targets) sendSignal(target, request.signal);
    setRequest(null);
    focusTable();
  };

  const overlays = (
    <>
      {menu && (
        <AppMenu
          x={menu.at.x}
          y={menu.at.y}
          above={menu.at.above}
          name={menu.name}
          count={menu.info.pids.length}
          signals={acting}
          onChoose={(signal) => {
            setMenu(null);
            ask(menu.info, menu.name, signal);
          }}
          onClose={closeMenu}
        />
      )}
      {request && <ConfirmSignal request={request} onConfirm={confirm} onCancel={cancel} />}
    </>
  );
  return { openMenu, end, overlays, open: menu !== null || request !== null };
}
