// The page's polls: one per command and period, shared by every element that shows its data.
// Each answer goes through a pure step of state.ts into the page's store; the histories the
// sidebar draws are then copied into the shared PageStore. A window shown again after being
// hidden first fills the histories from the recorded history, then polls again.
import { useEffect } from 'react';
import { usePageStore } from '../../shell/pageStore';
import { usePolling } from '../../shell/usePolling';
import {
  viewInterface,
  withCpu,
  withDisks,
  withGpu,
  withInterfaces,
  withMemory,
  withNetwork,
  withTotalUsage,
  type PerformanceState,
} from './state';
import { applyAnswer, usePerformance, type PerformanceStore } from './store';
import { useGapFill } from './useGapFill';

interface FeedsProps {
  store: PerformanceStore;
  period: number;
  processesPeriod: number;
}

export function Feeds({ store, period, processesPeriod }: FeedsProps) {
  const feed =
    <A,>(step: (s: PerformanceState, answer: A) => PerformanceState) =>
    (answer: A) =>
      applyAnswer(store, step, answer);
  const stopped = useGapFill(store, period);

  usePolling('get_interfaces', period, feed(withInterfaces), { stopped });
  usePolling('get_cpu_informations', period, feed(withCpu), { stopped });
  usePolling('get_total_usages', processesPeriod, feed(withTotalUsage), { stopped });
  usePolling('get_mem_info', period, feed(withMemory), {
    errorText: 'Error fetching memory data:',
    stopped,
  });
  // A failed GPU call makes the placeholder the record, like an empty answer.
  usePolling('get_gpu_informations', period, feed(withGpu), {
    errorText: 'Error fetching GPU data:',
    onError: () => applyAnswer(store, withGpu, undefined),
    stopped,
  });
  usePolling('get_network', period, feed(withNetwork), { stopped });
  usePolling('get_disks', period, feed(withDisks), {
    errorText: 'useDiskData › fetchOnce error',
    stopped,
  });
  return null;
}

/** Copies the histories the sidebar draws into PageStore whenever they change. */
export function PageStoreCopies() {
  const cpu = usePerformance((s) => s.cpuHistory);
  const memoryRecord = usePerformance((s) => s.memory);
  const memory = usePerformance((s) => s.memoryHistory);
  const maxMemory = usePerformance((s) => s.maxMemory);
  const gpu = usePerformance((s) => s.gpuHistory);
  const wifiName = usePerformance((s) => viewInterface(s, 'wifi'));
  const wifi = usePerformance((s) => s.wifi);
  const ethernetName = usePerformance((s) => viewInterface(s, 'ethernet'));
  const ethernet = usePerformance((s) => s.ethernet);
  const { setCpu, setMemory, setMaxMemory, setGpu, setWifiSpeed, setEthernetSpeed } =
    usePageStore.getState();

  useEffect(() => {
    if (cpu.length > 0) setCpu(cpu);
  }, [cpu, setCpu]);
  // The empty history of a fresh page included, so the sidebar restarts with the page.
  useEffect(() => setMemory(memory), [memory, setMemory]);
  useEffect(() => {
    if (memoryRecord) setMaxMemory(maxMemory);
  }, [memoryRecord, maxMemory, setMaxMemory]);
  useEffect(() => {
    if (gpu.length > 0) setGpu(gpu);
  }, [gpu, setGpu]);
  // A view copies once it follows an interface; also when it starts following one, so the
  // sidebar never shows histories left from an earlier visit of the page.
  useEffect(() => {
    if (wifiName) setWifiSpeed(wifi.download, wifi.upload);
  }, [wifiName, wifi.download, wifi.upload, setWifiSpeed]);
  useEffect(() => {
    if (ethernetName) setEthernetSpeed(ethernet.download, ethernet.upload);
  }, [ethernetName, ethernet.download, ethernet.upload, setEthernetSpeed]);
  return null;
}
