import { TREE_INDENT } from '../styles';
import { AppIcon } from '../apps/AppIcon';
import type { GroupInfo } from '../apps/groups';
import { subtreeText } from './subtreeText';
import type { SubtreeTotals, TreeLine } from './tree';

/** The translated words of the tree column: a collapsed node's tooltips and the arrow's names. */
export interface TreeLabels {
  total: string;
  processes: string;
  expand: string;
  collapse: string;
}

/** A cell's tooltip on a collapsed node: its own text, then the subtree's sum where it has one. */
export function totalsTitle(
  text: string,
  key: string,
  totals: SubtreeTotals,
  labels: TreeLabels,
): string {
  const sum = subtreeText(key, totals);
  return sum === null ? text : `${text}\n${labels.total}: ${sum}`;
}

function sameTotals(a: SubtreeTotals | null, b: SubtreeTotals | null): boolean {
  if (a === b) return true;
  if (a === null || b === null) return false;
  return (
    a.processes === b.processes &&
    a.memory === b.memory &&
    a.cpu === b.cpu &&
    a.read === b.read &&
    a.write === b.write &&
    a.readSpeed === b.readSpeed &&
    a.writeSpeed === b.writeSpeed &&
    a.gpu === b.gpu &&
    a.gpuMemory === b.gpuMemory
  );
}

/** Whether a row draws the same with either line. */
export function sameLine(a: TreeLine | null, b: TreeLine | null): boolean {
  if (a === b) return true;
  if (a === null || b === null) return false;
  return (
    a.depth === b.depth &&
    a.hasChildren === b.hasChildren &&
    a.expanded === b.expanded &&
    a.match === b.match &&
    sameTotals(a.totals, b.totals)
  );
}

interface Props {
  text: string;
  line: TreeLine;
  position: number;
  onToggle: (position: number) => void;
  labels: TreeLabels;
  /** In the Apps view, the group a group row stands for: its icon and its count show. */
  group?: GroupInfo | null;
}

/**
 * The tree column's cell: indented by its depth, with an arrow that opens or closes the node
 * (a click on it does not select the row), then the text, cut with an ellipsis. Its words come
 * from the table, translated once for all the rows.
 */
export function TreeCell({ text, line, position, onToggle, labels, group = null }: Props) {
  const described = group?.description ? `${text}\n${group.description}` : text;
  const title = line.totals
    ? `${described}\n${labels.processes}: ${line.totals.processes}`
    : described;
  return (
    <div className="tree" style={{ paddingLeft: line.depth * TREE_INDENT }}>
      {line.hasChildren ? (
        <button
          type="button"
          className="twisty"
          tabIndex={-1}
          aria-label={line.expanded ? labels.collapse : labels.expand}
          onClick={(event) => {
            event.stopPropagation();
            onToggle(position);
          }}
          // Two quick clicks open and close the node; they do not open the row's details.
          onDoubleClick={(event) => event.stopPropagation()}
        >
          <span className={line.expanded ? 'caret open' : 'caret'} />
        </button>
      ) : (
        <span className="twisty leaf" aria-hidden="true" />
      )}
      {group?.kind === 'app' && <AppIcon name={group.icon} />}
      <div className="text" title={title}>
        {text}
      </div>
      {group && (
        <span className="count" data-role="group-count">
          {group.pids.length}
        </span>
      )}
    </div>
  );
}
