import { useCallback, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { callCommand } from '../../shell/callCommand';
import { usePageStore } from '../../shell/pageStore';
import { EmptyNote } from '../../shell/EmptyNote';
import type { ProcessGroups, ProcessRow, TotalUsage } from '../../contract';
import { Spinner } from '../../shell/Spinner';
import { usePolling } from '../../shell/usePolling';
import { useSectionSettings } from '../../shell/useSectionSettings';
import { shownColumns } from './table/columns';
import { KillBar } from './actions/KillBar';
import { rowName } from './actions/processName';
import { useRowActions } from './actions/useRowActions';
import { ProcessTable } from './table/ProcessTable';
import { PageArea } from './styles';
import { computeSums } from './table/sums';
import { nextSort, sortRows } from './table/sorting';
import { processKey, toggleSelection, type Selection } from './selection';
import { EMPTY_TOTALS, INITIAL_SORT, type SortState } from './types';
import { useTreeView } from './useTreeView';
import { useSearchMarks } from './search/useSearchMarks';
import { searchSettled } from './search/query';
import { ViewBar } from './tree/ViewBar';
import { useProcessView } from './tree/viewStore';
import { gpuUseByPid, wantsGpu, withGpuUse } from './gpu/gpuRows';
import { isGroupRow } from './apps/groupKey';
import { useGroupActions } from './apps/useGroupActions';
import { GRID_SELECTOR } from './table/ProcessTable';

// Only object rows can be drawn; anything else in the answer is passed over.
function toRows(answer: readonly ProcessRow[]): readonly ProcessRow[] | null {
  if (!Array.isArray(answer)) return null;
  return answer.filter(
    (r): r is ProcessRow => r !== null && typeof r === 'object' && !Array.isArray(r),
  );
}

function toTotals(answer: TotalUsage | null): TotalUsage {
  if (answer === null || typeof answer !== 'object') return EMPTY_TOTALS;
  // A key the answer lacks counts as null.
  const { memory = null, cpu = null, processes = null } = answer;
  return { memory, cpu, processes };
}

function keptIfEqual(old: TotalUsage, next: TotalUsage): TotalUsage {
  return old.memory === next.memory && old.cpu === next.cpu && old.processes === next.processes
    ? old
    : next;
}

/**
 * The processes page: the live process table as a list or a tree, its totals, sorting, search,
 * selection, keyboard and the kill bar.
 */
export function ProcessesPage() {
  const { t } = useTranslation();
  const { config } = useSectionSettings('processes');
  const search = usePageStore((s) => s.processSearch);
  const connectionDown = usePageStore((s) => s.connectionDown);
  useSearchMarks(search);

  const [rows, setRows] = useState<readonly ProcessRow[]>([]);
  const [totals, setTotals] = useState<TotalUsage>(EMPTY_TOTALS);
  const [sort, setSort] = useState<SortState>(INITIAL_SORT);
  const [selection, setSelection] = useState<Selection>(null);

  // Whether the rows may be acted on. A lost connection (a window on another machine) ends the
  // selection and the actions on the greyed rows, which may name processes that have gone or
  // pids taken by others; rows received once it is back bring them back.
  const [acting, setActing] = useState(true);
  if (connectionDown && acting) {
    setActing(false);
    setSelection(null);
  }

  const period = config.processes_update_time;
  const tableValues = config.processes_table_values;
  const chosenValues = useMemo(
    () => (Array.isArray(tableValues) ? tableValues : []),
    [tableValues],
  );
  const appsShown = useProcessView((s) => s.view) === 'apps';
  usePolling('get_processes', period, (answer) => {
    const next = toRows(answer);
    if (next) {
      setRows(next);
      if (!usePageStore.getState().connectionDown) setActing(true);
    } else console.error('Error fetching data:', 'the process list is not a list');
  });
  // Which app or service each process belongs to, asked with the table only while the Apps view
  // shows; and the graphics cards' use, only while a column or the Apps view shows it.
  const [groups, setGroups] = useState<ProcessGroups | null>(null);
  usePolling(
    'get_process_groups',
    period,
    (answer) => setGroups(answer !== null && typeof answer === 'object' ? answer : null),
    { stopped: !appsShown },
  );
  const gpuShown = appsShown || wantsGpu(chosenValues);
  const [gpuAnswer, setGpuAnswer] = useState<readonly unknown[] | null>(null);
  usePolling(
    'get_gpu_processes',
    period,
    (answer) => setGpuAnswer(Array.isArray(answer) ? answer : []),
    {
      stopped: !gpuShown,
    },
  );
  // The rows with the graphics cards' figures, merged by pid, while they are shown.
  const merged = useMemo(
    () => (gpuShown && gpuAnswer !== null ? withGpuUse(rows, gpuUseByPid(gpuAnswer)) : rows),
    [rows, gpuShown, gpuAnswer],
  );
  // A null answer sets the totals back to all null.
  // The same totals as before keep the state, so an unchanged answer redraws nothing.
  usePolling('get_total_usages', period, (answer) =>
    setTotals((old) => keptIfEqual(old, toTotals(answer))),
  );

  // Sorting runs only when the rows or the sort change, filtering only when the sorted list
  // or the search change; a redraw for a selection or a totals answer reuses both.
  const sorted = useMemo(() => sortRows(merged, sort), [merged, sort]);
  const sums = useMemo(() => computeSums(rows), [rows]);
  const columns = useMemo(() => shownColumns(chosenValues, merged), [chosenValues, merged]);

  const onSort = useCallback((key: string) => setSort((s) => nextSort(s, key)), []);
  // The selection is a process: clicking its row again ends it.
  const onSelect = useCallback(
    (row: ProcessRow) => setSelection((s) => toggleSelection(s, row)),
    [],
  );

  const services = t('proc.apps.services');
  const other = t('proc.apps.other');
  const apps = useMemo(() => ({ groups, sort, services, other }), [groups, sort, services, other]);
  const view = useTreeView(sorted, search, columns, selection, setSelection, apps);
  const { displayed, selected } = view;
  // A group row of the Apps view can be selected (the keys open and close it) but is no
  // process: the kill bar shows for processes only.
  const processSelected = selected !== null && !isGroupRow(displayed[selected]);

  // Where the selected process is now. When a refresh no longer lists it, the filter hides it or
  // its node is closed, the selection ends for good (it does not come back with the row), and
  // the bar hides in this very draw. A search still being typed (`cpu>` on the way to `cpu>50`)
  // only hides it: nothing acts on it meanwhile, and it shows again if the finished search keeps
  // the process.
  const settled = useMemo(() => searchSettled(search), [search]);
  const held =
    !settled && selection !== null && sorted.some((row) => processKey(row) === selection);
  if (selection !== null && selected === null && !held) setSelection(null);
  const shownSelection = selected === null ? null : selection;

  const onKill = () => {
    if (selected === null || !processSelected || !acting) return;
    const row = displayed[selected];
    callCommand('kill_process', { process: row }).then(
      () => console.log('Killing process:', row),
      (error: unknown) => console.error('Failed to kill process:', error),
    );
  };

  const colors = useMemo(
    () => ({
      headBackground: config.processes_head_background_color,
      head: config.processes_head_color,
      bodyBackground: config.processes_body_background_color,
      body: config.processes_body_color,
    }),
    [
      config.processes_head_background_color,
      config.processes_head_color,
      config.processes_body_background_color,
      config.processes_body_color,
    ],
  );

  const scroller = useRef<HTMLDivElement>(null);
  const focusTable = useCallback(
    () =>
      scroller.current?.querySelector<HTMLElement>(GRID_SELECTOR)?.focus({ preventScroll: true }),
    [],
  );
  const groupActions = useGroupActions({ displayed, rows, acting, scroller, focusTable });
  const actions = useRowActions({
    selection: shownSelection,
    setSelection,
    displayed,
    period,
    killBar: processSelected,
    acting,
    scroller,
    colors,
    groupMenu: groupActions.openMenu,
    groupEnd: groupActions.end,
  });
  return (
    <PageArea ref={scroller} $killBar={processSelected} style={actions.style} {...actions.handlers}>
      {rows.length === 0 ? (
        <Spinner />
      ) : (
        <ViewBar
          mode={view.mode}
          onMode={view.setMode}
          onExpandAll={view.onExpandAll}
          onCollapseAll={view.onCollapseAll}
          background={colors.headBackground}
          foreground={colors.head}
        />
      )}
      {rows.length > 0 && (
        <ProcessTable
          columns={columns}
          rows={displayed}
          tree={view.treeView}
          sums={sums}
          totals={totals}
          sort={sort}
          onSort={onSort}
          selected={selected}
          onSelect={onSelect}
          onMove={view.onMove}
          colors={colors}
          scroller={scroller}
        />
      )}
      {rows.length > 0 && displayed.length === 0 && (
        <EmptyNote role="search" text={t('proc.no_match')} />
      )}
      {selected !== null && processSelected && shownSelection !== null && (
        <KillBar
          pid={shownSelection}
          name={rowName(displayed[selected])}
          headBackground={colors.headBackground}
          bodyBackground={colors.bodyBackground}
          body={colors.body}
          disabled={!acting}
          onKill={onKill}
        />
      )}
      {actions.overlays}
      {groupActions.overlays}
    </PageArea>
  );
}
