import type { ProcessGroups, ProcessRow } from '../../../contract';
import { orZero, parseDecimal, sizeInKb } from '../search/parse';
import { processKey } from '../selection';
import { sortRows } from '../table/sorting';
import { sizeText } from '../tree/subtreeText';
import type { ProcessTree } from '../tree/tree';
import type { SortState } from '../types';
import { groupKey, type GroupKind } from './groupKey';

/** What a group row stands for, beside the figures it shows in the table's columns. */
export interface GroupInfo {
  kind: GroupKind;
  /** The app id or the unit; '' for the services and the other processes. */
  id: string;
  /** An icon name of the desktop's theme (apps only; null for none). */
  icon: string | null;
  /** The unit's description (services only), for the row's tooltip. */
  description: string | null;
  /** The processes under it now, in the table's order. */
  pids: string[];
}

/** The group a row stands for, when it is a group row of `appsTree`. */
export function groupInfo(row: ProcessRow | undefined): GroupInfo | null {
  const info = row?.group;
  return info !== null && typeof info === 'object' ? (info as GroupInfo) : null;
}

interface Node {
  row: ProcessRow;
  children: Node[];
}

// The table's texts of a group's summed figures. A graphics-card figure shows only when one of
// its processes has one, as a process's does.
function groupRow(
  kind: GroupKind,
  id: string,
  name: string,
  members: readonly ProcessRow[],
  extra: { icon?: string | null; description?: string | null } = {},
): ProcessRow {
  let memory = 0;
  let cpu = 0;
  let read = 0;
  let write = 0;
  let readSpeed = 0;
  let writeSpeed = 0;
  let gpu: number | null = null;
  let gpuMemory: number | null = null;
  for (const row of members) {
    memory += orZero(sizeInKb(row.memory));
    cpu += orZero(parseDecimal(row.cpu_usage));
    read += orZero(sizeInKb(row.read_disk_usage));
    write += orZero(sizeInKb(row.write_disk_usage));
    readSpeed += orZero(sizeInKb(row.read_disk_speed));
    writeSpeed += orZero(sizeInKb(row.write_disk_speed));
    if (row.gpu_usage != null) gpu = (gpu ?? 0) + orZero(parseDecimal(row.gpu_usage));
    if (row.gpu_memory != null) gpuMemory = (gpuMemory ?? 0) + orZero(sizeInKb(row.gpu_memory));
  }
  const info: GroupInfo = {
    kind,
    id,
    icon: extra.icon ?? null,
    description: extra.description ?? null,
    pids: members.map((row) => processKey(row) ?? ''),
  };
  return {
    pid: groupKey(kind, id),
    name,
    memory: sizeText(memory),
    cpu_usage: cpu.toFixed(2),
    read_disk_usage: sizeText(read),
    write_disk_usage: sizeText(write),
    read_disk_speed: `${sizeText(readSpeed)}/s`,
    write_disk_speed: `${sizeText(writeSpeed)}/s`,
    gpu_usage: gpu === null ? null : gpu.toFixed(2),
    gpu_memory: gpuMemory === null ? null : sizeText(gpuMemory),
    group: info,
  };
}

// The pids of the answer as the rows' keys; anything but a whole number is passed over.
function pidKeys(pids: unknown): string[] {
  if (!Array.isArray(pids)) return [];
  return pids.filter((p): p is number => Number.isSafeInteger(p)).map(String);
}

// Packs nodes (depth first) into the arrays of a ProcessTree.
function packTree(roots: readonly Node[]): ProcessTree {
  const rows: ProcessRow[] = [];
  const parents: number[] = [];
  const kids: number[][] = [];
  const place = (node: Node, parent: number): number => {
    const index = rows.length;
    rows.push(node.row);
    parents.push(parent);
    kids.push([]);
    for (const child of node.children) kids[index].push(place(child, index));
    return index;
  };
  const rootIndexes = roots.map((node) => place(node, -1));
  const n = rows.length;
  const childStart = new Int32Array(n + 1);
  for (let i = 0; i < n; i++) childStart[i + 1] = childStart[i] + kids[i].length;
  return {
    rows,
    parent: Int32Array.from(parents),
    childStart,
    childList: Int32Array.from(kids.flat()),
    roots: Int32Array.from(rootIndexes),
  };
}

/**
 * The Apps view as a tree: one row per app with its processes under it, sorted among the apps
 * by the table's sort on their summed figures; then "Services" (each unit with its processes)
 * and "Other processes". Processes keep the order of `sorted` under their group. A process the
 * groups do not name (it started after their answer, or no answer came yet) is among the other
 * processes; a pid named twice goes to its first group; a group with none of the listed
 * processes is left out.
 */
export function appsTree(
  sorted: readonly ProcessRow[],
  groups: ProcessGroups | null,
  sort: SortState,
  names: { services: string; other: string },
): ProcessTree {
  const position = new Map<string, number>();
  sorted.forEach((row, i) => {
    const key = processKey(row);
    if (key !== null && !position.has(key)) position.set(key, i);
  });
  const placed = new Uint8Array(sorted.length);
  // The listed processes of a group's pids, in the table's order, each taken once.
  const take = (pids: unknown): ProcessRow[] => {
    const found: number[] = [];
    for (const key of pidKeys(pids)) {
      const i = position.get(key);
      if (i === undefined || placed[i]) continue;
      placed[i] = 1;
      found.push(i);
    }
    return found.sort((a, b) => a - b).map((i) => sorted[i]);
  };
  const leaves = (rows: readonly ProcessRow[]): Node[] =>
    rows.map((row) => ({ row, children: [] }));

  const apps = Array.isArray(groups?.apps) ? groups.apps : [];
  const appNodes = new Map<ProcessRow, Node>();
  for (const app of apps) {
    if (app === null || typeof app !== 'object' || typeof app.id !== 'string') continue;
    const members = take(app.pids);
    if (members.length === 0) continue;
    const name = typeof app.name === 'string' && app.name !== '' ? app.name : app.id;
    const icon = typeof app.icon === 'string' && app.icon !== '' ? app.icon : null;
    const row = groupRow('app', app.id, name, members, { icon });
    appNodes.set(row, { row, children: leaves(members) });
  }

  const services = Array.isArray(groups?.services) ? groups.services : [];
  const unitNodes = new Map<ProcessRow, Node>();
  const serviceMembers: ProcessRow[] = [];
  for (const service of services) {
    if (service === null || typeof service !== 'object' || typeof service.unit !== 'string')
      continue;
    const members = take(service.pids);
    if (members.length === 0) continue;
    const description = typeof service.description === 'string' ? service.description : null;
    const row = groupRow('service', service.unit, service.unit, members, { description });
    unitNodes.set(row, { row, children: leaves(members) });
    serviceMembers.push(...members);
  }

  const roots: Node[] = sortRows([...appNodes.keys()], sort).map((row) => appNodes.get(row)!);
  if (unitNodes.size > 0) {
    const units = sortRows([...unitNodes.keys()], sort).map((row) => unitNodes.get(row)!);
    const row = groupRow('services', '', names.services, serviceMembers);
    roots.push({ row, children: units });
  }
  // What no group took, in the table's order: `other` adds nothing to place.
  const rest = sorted.filter((_, i) => !placed[i]);
  if (rest.length > 0) {
    roots.push({ row: groupRow('other', '', names.other, rest), children: leaves(rest) });
  }
  return packTree(roots);
}
