import { memo, useLayoutEffect, useRef, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import styled from 'styled-components';
import { FOCUS_RING } from '../../shell/focus';
import { usePageStore } from '../../shell/pageStore';
import { HistoryGraph } from './HistoryGraph';
import { usePerformance, useViewClock } from './store';
import type { GraphClock } from './useGraphClock';

const Bar = styled.nav`
  flex: 0 0 240px;
  width: 240px;
  height: 100%;
  padding: 14px;
  background: var(--perf-sidebar-bg);
  color: var(--perf-sidebar-color);
  overflow: hidden;
  /* Scrolls only while the pointer is over it. */
  &:hover {
    overflow-y: auto;
  }
  &::-webkit-scrollbar {
    width: 10px;
  }
  &::-webkit-scrollbar-track {
    background: transparent;
  }
  &::-webkit-scrollbar-thumb {
    background: #888;
    border-radius: 4px;
  }
  &::-webkit-scrollbar-thumb:hover {
    background: #555;
  }
  @supports not selector(::-webkit-scrollbar) {
    scrollbar-width: thin;
    scrollbar-color: #888 transparent;
  }
`;

// A title too long for the sidebar at its full size is drawn smaller (see useFittedTitle); one
// too long even at two thirds of it is cut with an ellipsis and shown whole on hover.
const SidebarTitle = styled.h2`
  font-size: 1.5em;
  font-weight: normal;
  margin-bottom: 20px;
  white-space: nowrap;
  overflow: hidden;
  text-overflow: ellipsis;
`;

const Entries = styled.ul`
  list-style: none;
`;

const Entry = styled.li<{ $selected: boolean }>`
  font-size: 14px;
  margin-bottom: 10px;
  padding: 5px;
  border-radius: 5px;
  cursor: pointer;
  color: ${(p) => (p.$selected ? 'var(--perf-selected-light)' : 'var(--perf-selected)')};
  background: ${(p) => (p.$selected ? 'var(--perf-sidebar-bg-light)' : 'var(--perf-sidebar-bg)')};
  transition: background 0.3s;
  &:hover {
    background: var(--perf-sidebar-bg-light);
  }
  &:focus {
    outline: none;
  }
  &:focus-visible {
    outline: ${FOCUS_RING};
    outline-offset: 2px;
  }
`;

/** The ids that tie a sidebar tab to the view it shows (a disk's name may hold any text). */
export function viewIds(key: string) {
  const safe = key.replace(/[^A-Za-z0-9_-]/g, (c) => `_${c.charCodeAt(0)}`);
  return { tab: `perf-tab-${safe}`, view: `perf-view-${safe}` };
}

/**
 * The sidebar's keys, as a list of tabs: Up and Down move the focus to the previous or next
 * entry (without wrapping), Home and End to the first and last; the view changes only on Enter
 * or Space (or a click), so walking past the entries does not switch views on the way.
 */
function onListKey(event: KeyboardEvent<HTMLUListElement>) {
  const tabs = [...event.currentTarget.querySelectorAll<HTMLElement>('[role="tab"]')];
  const at = tabs.indexOf(document.activeElement as HTMLElement);
  if (at < 0) return;
  const next =
    event.key === 'ArrowDown'
      ? Math.min(tabs.length - 1, at + 1)
      : event.key === 'ArrowUp'
        ? Math.max(0, at - 1)
        : event.key === 'Home'
          ? 0
          : event.key === 'End'
            ? tabs.length - 1
            : null;
  if (next === null) return;
  event.preventDefault();
  tabs[next].focus();
}

/**
 * Shrinks the title's text just enough to fit the sidebar's width ("Производительность" does
 * not at 1.5 times the base size), down to two thirds of its size.
 */
function useFittedTitle(text: string) {
  const ref = useRef<HTMLHeadingElement>(null);
  useLayoutEffect(() => {
    const title = ref.current;
    if (!title) return;
    title.style.fontSize = '';
    if (title.scrollWidth <= title.clientWidth) return;
    const size = parseFloat(getComputedStyle(title).fontSize);
    const fitted = Math.floor(size * (title.clientWidth / title.scrollWidth) * 10) / 10;
    title.style.fontSize = `${Math.max(fitted, (size * 2) / 3)}px`;
  }, [text]);
  return ref;
}

interface SidebarProps {
  selected: string;
  onSelect: (key: string) => void;
}

interface EntryProps {
  id: string;
  label: string;
  selected: boolean;
  onSelect: (key: string) => void;
  clock: GraphClock;
  first: readonly number[];
  second?: readonly number[];
  maxValue?: number;
}

// One entry with its small graph, drawn again only when its own history, label or selection
// changes: the sidebar hears of every history, the entries only of theirs.
const SidebarEntry = memo(function SidebarEntry({
  id,
  label,
  selected,
  onSelect,
  clock,
  first,
  second,
  maxValue,
}: EntryProps) {
  const ids = viewIds(id);
  return (
    <Entry
      data-entry={id}
      id={ids.tab}
      role="tab"
      aria-selected={selected}
      aria-controls={ids.view}
      // Tab reaches the selected entry; the arrow keys reach the others.
      tabIndex={selected ? 0 : -1}
      $selected={selected}
      onClick={() => onSelect(id)}
      onKeyDown={(event) => {
        if (event.key !== 'Enter' && event.key !== ' ') return;
        event.preventDefault();
        onSelect(id);
      }}
    >
      {label}
      <HistoryGraph
        tick={clock}
        firstGraphValue={first}
        secondGraphValue={second}
        maxValue={maxValue}
        height="120px"
        width="100%"
      />
    </Entry>
  );
});

const isWifi = (name: string) => name.startsWith('wl');
const isEthernet = (name: string) => name.startsWith('en') || name.startsWith('eth');

/** The list of monitored items, each with a small graph of its recent history. */
export function Sidebar({ selected, onSelect }: SidebarProps) {
  const { t } = useTranslation();
  const clock = useViewClock();
  const cpu = usePageStore((s) => s.cpu);
  const memory = usePageStore((s) => s.memory);
  const maxMemory = usePageStore((s) => s.maxMemory);
  const gpu = usePageStore((s) => s.gpu);
  const wifiDown = usePageStore((s) => s.wifiDownloadSpeed);
  const wifiUp = usePageStore((s) => s.wifiUploadSpeed);
  const ethDown = usePageStore((s) => s.ethernetDownloadSpeed);
  const ethUp = usePageStore((s) => s.ethernetUploadSpeed);
  const interfaces = usePerformance((s) => s.interfaces);
  const gpuFromNative = usePerformance((s) => s.gpuFromNative);
  const disks = usePerformance((s) => s.disks);
  const title = t('sidebar.performance');
  const titleRef = useFittedTitle(title);

  const entry = (
    key: string,
    label: string,
    first: readonly number[],
    second?: readonly number[],
    maxValue?: number,
  ) => (
    <SidebarEntry
      key={key}
      id={key}
      label={label}
      selected={selected === key}
      onSelect={onSelect}
      clock={clock}
      first={first}
      second={second}
      maxValue={maxValue}
    />
  );

  return (
    <Bar>
      <SidebarTitle ref={titleRef} title={title}>
        {title}
      </SidebarTitle>
      <Entries role="tablist" aria-orientation="vertical" aria-label={title} onKeyDown={onListKey}>
        {entry('CPU', t('sidebar.cpu'), cpu, undefined, 100)}
        {maxMemory > 0 && entry('Memory', t('sidebar.memory'), memory, undefined, maxMemory)}
        {gpuFromNative && entry('GPU', t('sidebar.gpu'), gpu, undefined, 100)}
        {interfaces.some(isWifi) && entry('Wi-Fi', t('sidebar.wifi'), wifiDown, wifiUp)}
        {interfaces.some(isEthernet) && entry('Ethernet', t('sidebar.ethernet'), ethDown, ethUp)}
        {[...disks].map(([name, disk]) => entry(name, name, disk.readHistory, disk.writeHistory))}
      </Entries>
    </Bar>
  );
}
