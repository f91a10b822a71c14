// The page's polls: every figure the page shows is asked on the same tick, in one batch message
// (shell/batch.ts); the process totals ride along on the ticks at which their own, longer
// period has come round, or keep a poll of their own when that period is the shorter one. Each
// answer goes through a pure step of state.ts into the page's store; the histories the sidebar
// draws are then copied into the shared PageStore. A window shown again after being hidden
// first fills the histories from the recorded history, then polls again.
import { useEffect, useRef, useState } from 'react';
import {
  batchCommands,
  batchRead,
  deliverBatch,
  failBatch,
  type BatchRead,
} from '../../shell/batch';
import { usePageStore } from '../../shell/pageStore';
import { timerDelay, usePolling } from '../../shell/usePolling';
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

/** The reads of every tick, in the order they are asked, and the process totals' read. */
function pageReads(store: PerformanceStore): { everyTick: BatchRead[]; totals: BatchRead } {
  const feed =
    <A,>(step: (s: PerformanceState, answer: A) => PerformanceState) =>
    (answer: A) =>
      applyAnswer(store, step, answer);
  return {
    everyTick: [
      batchRead('get_interfaces', feed(withInterfaces)),
      batchRead('get_cpu_informations', feed(withCpu)),
      batchRead('get_mem_info', feed(withMemory), { errorText: 'Error fetching memory data:' }),
      // A failed GPU call makes the placeholder the record, like an empty answer.
      batchRead('get_gpu_informations', feed(withGpu), {
        errorText: 'Error fetching GPU data:',
        onError: () => applyAnswer(store, withGpu, undefined),
      }),
      batchRead('get_network', feed(withNetwork)),
      batchRead('get_disks', feed(withDisks), { errorText: 'useDiskData › fetchOnce error' }),
    ],
    totals: batchRead('get_total_usages', feed(withTotalUsage)),
  };
}

export function Feeds({ store, period, processesPeriod }: FeedsProps) {
  const [reads] = useState(() => pageReads(store));
  const stopped = useGapFill(store, period);
  const tick = timerDelay(period);
  const totalsTick = timerDelay(processesPeriod);
  // The totals ride along when their period is a whole tick or longer; a shorter one keeps its
  // own poll, so that they are not asked less often than the settings say.
  const ridesAlong = totalsTick >= tick;
  // When the totals are next due (a page timestamp); 0: on the next tick.
  const totalsDue = useRef(0);

  usePolling(
    'batch',
    period,
    (answer) => {
      const { everyTick, totals } = reads;
      // One entry per command asked: a longer answer is a tick that asked the totals too.
      const asked = Array.isArray(answer) && answer.length > everyTick.length;
      deliverBatch(asked ? [...everyTick, totals] : everyTick, answer);
    },
    {
      args: { commands: batchCommands(reads.everyTick) },
      argsAt: () => {
        const { everyTick, totals } = reads;
        const now = Date.now();
        // Half a tick early is on time: the page's timers drift by a few milliseconds.
        if (!ridesAlong || now < totalsDue.current - tick / 2) {
          return { commands: batchCommands(everyTick) };
        }
        totalsDue.current = now + totalsTick;
        return { commands: batchCommands([...everyTick, totals]) };
      },
      onStart: () => void (totalsDue.current = 0),
      onError: (error) => {
        failBatch(reads.everyTick, error);
        // A failed tick that asked the totals cannot be told from one that did not: the totals
        // keep their last figures, as a failed read does.
      },
      errorText: null,
      restartOn: [ridesAlong, totalsTick],
      stopped,
    },
  );
  usePolling('get_total_usages', processesPeriod, reads.totals.onData, {
    stopped: stopped || ridesAlong,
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
