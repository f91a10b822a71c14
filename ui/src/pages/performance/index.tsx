import { useMemo, useState, type CSSProperties, type ReactNode } from 'react';
import styled from 'styled-components';
import { useShallow } from 'zustand/react/shallow';
import { lightenColor } from '../../shell/units';
import { sectionDefaults, useSettingsHolder } from '../../shell/useSectionSettings';
import { CpuView } from './CpuView';
import { DiskView } from './DiskView';
import { Feeds, PageStoreCopies } from './Feeds';
import { GpuView } from './GpuView';
import { MemoryView } from './MemoryView';
import { NetworkView } from './NetworkView';
import { RangeContext } from './past/RangeContext';
import type { RangeKey } from './past/ranges';
import { Sidebar, viewIds } from './Sidebar';
import { useGraphClock } from './useGraphClock';
import {
  createPerformanceStore,
  GraphShownContext,
  PageBeatContext,
  PerformanceSettingsContext,
  PerformanceStoreContext,
  usePerformance,
} from './store';

const Page = styled.div`
  width: 100%;
  height: 100%;
  display: flex;
  flex-direction: row;
`;

const DetailArea = styled.div`
  flex: 1;
  min-width: 0;
  height: 100%;
  overflow-y: auto;
  background: var(--perf-background);
  display: flex;
  flex-direction: column;
  align-items: center;
`;

const Slot = styled.div`
  width: 100%;
  min-height: 100%;
`;

/** Every view stays mounted (its history keeps growing); only the selected one is visible. */
function Views({ selected }: { selected: string }) {
  // The names only: new histories every second must not redraw every view.
  const diskNames = usePerformance(useShallow((s) => [...s.disks.keys()]));
  const slot = (key: string, view: ReactNode) => (
    <Slot
      key={key}
      data-view={key}
      id={viewIds(key).view}
      role="tabpanel"
      aria-labelledby={viewIds(key).tab}
      style={selected === key ? undefined : { display: 'none' }}
    >
      <GraphShownContext.Provider value={selected === key}>{view}</GraphShownContext.Provider>
    </Slot>
  );
  return (
    <DetailArea>
      {slot('CPU', <CpuView />)}
      {slot('Memory', <MemoryView />)}
      {slot('GPU', <GpuView />)}
      {slot('Wi-Fi', <NetworkView kind="wifi" />)}
      {slot('Ethernet', <NetworkView kind="ethernet" />)}
      {diskNames.map((name) => slot(name, <DiskView name={name} />))}
    </DetailArea>
  );
}

// One settings read for the whole page: the performance section plus the process refresh
// period that the CPU view's process count is polled with.
function pageDefaults() {
  return {
    ...sectionDefaults('performance'),
    processes_update_time: sectionDefaults('processes').processes_update_time,
  };
}

/** Live graphs of the machine's load: a sidebar of small graphs and the selected item's view. */
export function PerformancePage() {
  const [store] = useState(createPerformanceStore);
  const holder = useSettingsHolder(pageDefaults, 'get_configs', 'set_performance_configs');
  // A settings record that lacks a key (a hand-edited or older file) keeps that key's default
  // rather than leaving a colour or the period undefined.
  const config = useMemo(() => ({ ...pageDefaults(), ...holder.config }), [holder.config]);
  const beat = useGraphClock(config.performance_update_time);
  const [selected, setSelected] = useState('CPU');
  const [range, setRange] = useState<RangeKey>('live');
  const rangeChoice = useMemo(() => ({ range, setRange }), [range]);

  const colours = useMemo(
    () =>
      ({
        '--perf-background': config.performance_background_color,
        '--perf-title': config.performance_title_color,
        '--perf-label': config.performance_label_color,
        '--perf-value': config.performance_value_color,
        '--perf-sidebar-bg': config.performance_sidebar_background_color,
        '--perf-sidebar-bg-light': lightenColor(config.performance_sidebar_background_color, 0.04),
        '--perf-sidebar-color': config.performance_sidebar_color,
        '--perf-selected': config.performance_sidebar_selected_color,
        '--perf-selected-light': lightenColor(config.performance_sidebar_selected_color, 0.1),
      }) as CSSProperties,
    [config],
  );

  return (
    <PerformanceStoreContext.Provider value={store}>
      <PerformanceSettingsContext.Provider value={config}>
        <PageBeatContext.Provider value={beat}>
          <Feeds
            store={store}
            period={config.performance_update_time}
            processesPeriod={config.processes_update_time}
          />
          <PageStoreCopies />
          <Page data-page-content="performance" style={colours}>
            <Sidebar selected={selected} onSelect={setSelected} />
            <RangeContext.Provider value={rangeChoice}>
              <Views selected={selected} />
            </RangeContext.Provider>
          </Page>
        </PageBeatContext.Provider>
      </PerformanceSettingsContext.Provider>
    </PerformanceStoreContext.Provider>
  );
}
