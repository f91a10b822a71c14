import {
  memo,
  useCallback,
  useId,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type KeyboardEvent,
  type RefObject,
} from 'react';
import { useTranslation } from 'react-i18next';
import { FaArrowDown, FaArrowUp } from 'react-icons/fa';
import { lightenColor } from '../../../shell/units';
import { cellText, longestTexts, rowLabel, sameCells } from './cells';
import { tableFontSize, type Column } from './columns';
import { SHADE_AMOUNTS, shadeAmount, type ShadeAmount } from './shading';
import { Table } from '../styles';
import { processKey } from '../selection';
import { cpuHeaderLine, memoryHeaderLine, type Sums } from './sums';
import type { ProcessRow, TotalUsage } from '../../../contract';
import type { SortState } from '../types';
import { useScrollView, visibleRange } from './visibleRows';
import { TREE_INDENT, TWISTY_WIDTH } from '../styles';
import { TreeCell, sameLine, totalsTitle, type TreeLabels } from '../tree/TreeCell';
import type { TreeLine, TreeLines } from '../tree/tree';
import { useTableKeys } from './useTableKeys';
import { groupInfo } from '../apps/groups';

/** The table drawn as a tree: how each displayed row sits in it. */
export interface TreeView {
  /** One line per displayed row. */
  lines: TreeLines;
  maxDepth: number;
  /** The column that holds the indent and the open/close arrows. */
  column: string;
  /** Opens or closes the node at a position of the displayed rows. */
  onToggle: (position: number) => void;
}

export interface TableColors {
  headBackground: string;
  head: string;
  bodyBackground: string;
  body: string;
}

interface Props {
  columns: readonly Column[];
  /** The displayed list: sorted, then filtered; or the flattened tree. */
  rows: readonly ProcessRow[];
  /** Null for the list. */
  tree: TreeView | null;
  sums: Sums;
  totals: TotalUsage;
  sort: SortState;
  onSort: (key: string) => void;
  /** The position of the selected process in `rows`, or null. */
  selected: number | null;
  onSelect: (row: ProcessRow) => void;
  /** Selects the row at a position (the keyboard's moves). */
  onMove: (position: number) => void;
  /** Keys the table's navigation does not use. */
  onOtherKey?: (event: KeyboardEvent<HTMLTableElement>) => void;
  colors: TableColors;
  /** The scrolling element the table sits in. */
  scroller: RefObject<HTMLDivElement | null>;
}

type Shades = Readonly<Record<ShadeAmount, string>>;

const ARIA_SORT = { asc: 'ascending', desc: 'descending' } as const;

/** Enter and Space on a focused column header sort by it, as a click does. */
function onHeaderKey(event: KeyboardEvent<HTMLTableCellElement>, sort: () => void) {
  if (event.key !== 'Enter' && event.key !== ' ') return;
  // Not the table's: there Enter opens the selected process's details.
  event.preventDefault();
  event.stopPropagation();
  sort();
}

/** The table as the page finds it for focus and keys: a grid as a list, a treegrid as a tree. */
/** The name of the mark the first rows drawn leave on the page's performance timeline. */
export const FIRST_ROWS_MARK = 'quorvane:first-rows';

export const GRID_SELECTOR = '[role="grid"], [role="treegrid"]';

/**
 * The process table. Only the rows in view are drawn, between two spacer rows that stand for
 * the others; a hidden row of each column's longest text keeps the columns as wide as the
 * whole list needs, so they neither jump while scrolling nor part from the header.
 */
export function ProcessTable(props: Props) {
  const { columns, rows, tree, sums, totals, sort, onSort, selected, onSelect, colors, scroller } =
    props;
  const { t } = useTranslation();
  const tableRef = useRef<HTMLTableElement>(null);
  // The rows' ids, by position: the table names the selected one as its active descendant, so
  // a screen reader reads each row the keys move to while the focus stays on the table.
  const ids = useId();
  const rowId = (position: number) => `${ids}-row-${position}`;
  const fontSize = tableFontSize(columns.length);

  const shades = useMemo<Shades>(() => {
    const entries = SHADE_AMOUNTS.map((a) => [a, lightenColor(colors.bodyBackground, a)]);
    return { 0: colors.bodyBackground, ...Object.fromEntries(entries) } as Shades;
  }, [colors.bodyBackground]);

  const variables = useMemo(
    () =>
      ({
        fontSize: `${fontSize}px`,
        '--head-bg': colors.headBackground,
        '--head-fg': colors.head,
        '--head-hover-bg': lightenColor(colors.headBackground, 0.1),
        '--head-line-fg': lightenColor(colors.head, 0.2),
        '--body-bg': colors.bodyBackground,
        '--body-fg': colors.body,
        '--body-hover-bg': lightenColor(colors.bodyBackground, 0.1),
        '--selected-bg': lightenColor(colors.bodyBackground, 0.15),
      }) as CSSProperties,
    [colors, fontSize],
  );

  // The height of one body row, measured once drawn (it depends on the font); the first
  // guess is close enough for the first frame.
  const [pitch, setPitch] = useState(() => Math.ceil(fontSize * 1.25) + 17);
  const firstRow = useRef<HTMLTableRowElement>(null);
  const view = useScrollView(scroller);
  const { start, end } = visibleRange(view.top, view.height, pitch, rows.length);
  const anyDrawn = end > start;
  // Measured again when the view changes between list and tree, whose cells differ.
  const isTree = tree !== null;
  useLayoutEffect(() => {
    const measured = firstRow.current?.getBoundingClientRect().height;
    if (measured && Math.abs(measured - pitch) > 0.01) setPitch(measured);
  }, [pitch, fontSize, anyDrawn, isTree]);
  // The first rows put on screen leave a mark on the page's timeline, once: the start-up
  // benchmark reads it (launch to first rows).
  useLayoutEffect(() => {
    if (anyDrawn && performance.getEntriesByName(FIRST_ROWS_MARK).length === 0) {
      performance.mark(FIRST_ROWS_MARK);
    }
  }, [anyDrawn]);
  const longest = useMemo(() => longestTexts(columns, rows), [columns, rows]);
  // In the tree the arrow and the deepest indent widen the tree column's longest text.
  const treeRoom = tree ? TWISTY_WIDTH + tree.maxDepth * TREE_INDENT : 0;

  const treeLines = tree?.lines ?? null;
  const noToggle = useCallback(() => {}, []);
  const { keys, onKeyDown, onPointerDown } = useTableKeys({
    scroller,
    table: tableRef,
    count: rows.length,
    selected,
    pitch,
    onMove: props.onMove,
    lines: treeLines,
    onToggle: tree?.onToggle ?? noToggle,
    onOtherKey: props.onOtherKey,
  });
  const subtreeLabels = useMemo(
    () => ({
      total: t('proc.subtree_total'),
      processes: t('proc.subtree_processes'),
      expand: t('proc.expand'),
      collapse: t('proc.collapse'),
    }),
    [t],
  );

  const headers = useMemo(() => columns.map((c) => t(c.label)), [columns, t]);

  const lines: Record<string, string | null> = {
    memory: memoryHeaderLine(totals.memory),
    cpu_usage: cpuHeaderLine(sums),
  };

  const drawn: JSX.Element[] = [];
  for (let i = start; i < end; i++) {
    drawn.push(
      <BodyRow
        key={i}
        id={rowId(i)}
        headers={headers}
        rowRef={i === start ? firstRow : undefined}
        position={i}
        row={rows[i]}
        columns={columns}
        sums={sums}
        shades={shades}
        selected={i === selected}
        onSelect={onSelect}
        line={treeLines?.at(i) ?? null}
        treeColumn={tree?.column ?? null}
        onToggle={tree?.onToggle ?? noToggle}
        labels={subtreeLabels}
      />,
    );
  }

  return (
    <Table
      ref={tableRef}
      style={variables}
      role={tree ? 'treegrid' : 'grid'}
      aria-label={t('proc.grid.label')}
      aria-rowcount={rows.length + 1}
      aria-colcount={columns.length}
      tabIndex={0}
      aria-activedescendant={
        selected !== null && selected >= start && selected < end ? rowId(selected) : undefined
      }
      data-keys={keys || undefined}
      data-selection={selected !== null || undefined}
      data-view={tree ? 'tree' : 'list'}
      onKeyDown={onKeyDown}
      onPointerDown={onPointerDown}
    >
      <thead>
        <tr role="row" aria-rowindex={1}>
          {columns.map((c, index) => {
            const sorted = sort.key === c.key;
            const line = lines[c.key];
            const lineId = `${ids}-head-${index}`;
            // Named by the column alone; the total above its name is read as its description.
            return (
              <th
                key={c.key}
                role="columnheader"
                tabIndex={0}
                aria-label={headers[index]}
                aria-describedby={line != null ? lineId : undefined}
                aria-colindex={index + 1}
                aria-sort={sorted ? ARIA_SORT[sort.direction] : 'none'}
                onClick={() => onSort(c.key)}
                onKeyDown={(event) => onHeaderKey(event, () => onSort(c.key))}
              >
                <div className="head">
                  <div className="block">
                    {line != null && (
                      <div className="line" id={lineId}>
                        {line}
                      </div>
                    )}
                    <div className="label" title={t(c.label)}>
                      {t(c.label)}
                    </div>
                  </div>
                  {sorted &&
                    (sort.direction === 'asc' ? (
                      <FaArrowUp className="arrow" size={10} />
                    ) : (
                      <FaArrowDown className="arrow" size={10} />
                    ))}
                </div>
              </th>
            );
          })}
        </tr>
      </thead>
      <tbody>
        <tr className="sizer" aria-hidden="true">
          {longest.map((text, i) => (
            <td key={columns[i].key}>
              {columns[i].key === tree?.column ? (
                <div style={{ paddingLeft: treeRoom, maxWidth: 140 + treeRoom }}>{text}</div>
              ) : (
                <div>{text}</div>
              )}
            </td>
          ))}
        </tr>
        <Spacer height={start * pitch} span={columns.length} />
        {drawn}
        <Spacer height={(rows.length - end) * pitch} span={columns.length} />
      </tbody>
    </Table>
  );
}

function Spacer({ height, span }: { height: number; span: number }) {
  if (height <= 0) return null;
  return (
    <tr className="spacer" aria-hidden="true">
      <td colSpan={span} style={{ height }} />
    </tr>
  );
}

interface RowProps {
  id: string;
  position: number;
  /** The shown columns' names, for the row's spoken label. */
  headers: readonly string[];
  row: ProcessRow;
  columns: readonly Column[];
  sums: Sums;
  shades: Shades;
  selected: boolean;
  onSelect: (row: ProcessRow) => void;
  rowRef?: RefObject<HTMLTableRowElement>;
  /** In the tree: the row's place, the column with the arrow, and opening or closing it. */
  line: TreeLine | null;
  treeColumn: string | null;
  onToggle: (position: number) => void;
  labels: TreeLabels;
}

// A row redraws only when what it shows changes (its cells' texts or shading, its selection),
// not on a scroll and not for a refresh that left its cells as they were. It must redraw when
// another process comes to its position, even one with the same shown cells: its click selects
// the process of the row it last drew.
function sameRow(a: RowProps, b: RowProps): boolean {
  return (
    a.position === b.position &&
    a.id === b.id &&
    a.headers === b.headers &&
    a.row.pid === b.row.pid &&
    a.selected === b.selected &&
    a.columns === b.columns &&
    a.shades === b.shades &&
    a.onSelect === b.onSelect &&
    a.rowRef === b.rowRef &&
    a.treeColumn === b.treeColumn &&
    a.onToggle === b.onToggle &&
    a.labels === b.labels &&
    sameLine(a.line, b.line) &&
    sameGroup(a.row, b.row) &&
    ((a.row === b.row && a.sums === b.sums) || sameCells(a.columns, a, b))
  );
}

// A group row of the Apps view also shows its icon and its number of processes.
function sameGroup(a: ProcessRow, b: ProcessRow): boolean {
  const x = groupInfo(a);
  const y = groupInfo(b);
  if (x === y) return true;
  return (
    x !== null &&
    y !== null &&
    x.icon === y.icon &&
    x.description === y.description &&
    x.pids.length === y.pids.length
  );
}

const BodyRow = memo(function BodyRow({
  id,
  position,
  headers,
  row,
  columns,
  sums,
  shades,
  selected,
  onSelect,
  rowRef,
  line,
  treeColumn,
  onToggle,
  labels,
}: RowProps) {
  const group = groupInfo(row);
  const className = `row${selected ? ' selected' : ''}${line && !line.match ? ' context' : ''}${
    group ? ' group' : ''
  }`;
  return (
    <tr
      ref={rowRef}
      id={id}
      className={className}
      role="row"
      aria-label={rowLabel(columns, headers, row)}
      data-pid={processKey(row) ?? undefined}
      data-group={group?.kind}
      aria-rowindex={position + 2}
      aria-selected={selected}
      aria-level={line ? line.depth + 1 : undefined}
      aria-expanded={line?.hasChildren ? line.expanded : undefined}
      onClick={() => onSelect(row)}
    >
      {columns.map((c, index) => {
        const value = row[c.key];
        // The selected row is never shaded: its cells let the selection colour show.
        const amount = selected ? 0 : shadeAmount(c.shade, value, sums);
        const text = cellText(c.key, value);
        if (line && c.key === treeColumn) {
          return (
            <td key={c.key} role="gridcell" aria-colindex={index + 1}>
              <TreeCell
                text={text}
                line={line}
                position={position}
                onToggle={onToggle}
                labels={labels}
                group={groupInfo(row)}
              />
            </td>
          );
        }
        // A collapsed node's figures: its own, with the sum over its subtree on hover.
        const title = line?.totals ? totalsTitle(text, c.key, line.totals, labels) : text;
        return (
          <td
            key={c.key}
            role="gridcell"
            aria-colindex={index + 1}
            className={amount ? 'shaded' : undefined}
            style={amount ? { background: shades[amount] } : undefined}
          >
            {/* Cut with an ellipsis past 140 pixels: the whole text shows on hover. */}
            <div title={title}>{text}</div>
          </td>
        );
      })}
    </tr>
  );
}, sameRow);
