// What the performance page knows, and how each answer of the native side changes it. Every
// function here is pure: it takes the state and one answer and returns the next state.
import type {
  CpuInformations,
  GpuInformations,
  Memory,
  NetworkRecord,
  TotalUsage,
} from '../../contract';
import { toDecimalUnits } from '../../shell/units';
import { NO_DISKS, updateDiskHistories, type DiskHistories } from './diskHistory';
import { appendBounded, leadingInteger, SHORT_HISTORY } from './history';
import { memorySample, memoryTop } from './memory';
import { pickInterface, sampleFor, type NetworkKind } from './network';
import { CPU_PLACEHOLDER, GPU_PLACEHOLDER, isRecord, type DiskRecord } from './records';

export interface NetworkState {
  download: number[];
  upload: number[];
  /** Null until known. */
  total_download: number | null;
  total_upload: number | null;
}

export interface PerformanceState {
  interfaces: string[];
  cpu: CpuInformations;
  cpuHistory: number[];
  /** The process count of the last total-usage answer, null until then and after a null answer. */
  processes: string | null;
  memory: Memory | null;
  memoryHistory: number[];
  /** The whole number topping the memory graph; 0 until the first memory answer. */
  maxMemory: number;
  gpu: GpuInformations | null;
  /** True while the GPU record in use came from the native side (not the placeholder). */
  gpuFromNative: boolean;
  gpuHistory: number[];
  wifi: NetworkState;
  ethernet: NetworkState;
  disks: DiskHistories;
}

const NO_NETWORK: NetworkState = {
  download: [],
  upload: [],
  total_download: null,
  total_upload: null,
};

/** The state of a freshly shown page: the CPU view starts from its placeholder's 0 sample. */
export function initialState(): PerformanceState {
  return {
    interfaces: [],
    cpu: CPU_PLACEHOLDER,
    cpuHistory: [CPU_PLACEHOLDER.usage ?? 0],
    processes: null,
    memory: null,
    memoryHistory: [],
    maxMemory: 0,
    gpu: null,
    gpuFromNative: false,
    gpuHistory: [],
    wifi: NO_NETWORK,
    ethernet: NO_NETWORK,
    disks: NO_DISKS,
  };
}

/** A new interface list; the same names as before keep the state as it was (nothing to redraw). */
export function withInterfaces(s: PerformanceState, answer: readonly string[]): PerformanceState {
  if (!Array.isArray(answer)) return s;
  const interfaces = answer.filter((n): n is string => typeof n === 'string');
  const same =
    interfaces.length === s.interfaces.length && interfaces.every((n, i) => n === s.interfaces[i]);
  return same ? s : { ...s, interfaces };
}

/** A record replaces the CPU view's record and adds its usage; a null answer changes nothing. */
export function withCpu(s: PerformanceState, answer: CpuInformations | null): PerformanceState {
  if (!isRecord(answer)) return s;
  const cpu: CpuInformations = answer;
  if (!('usage' in answer)) return { ...s, cpu };
  const usage = typeof cpu.usage === 'number' ? cpu.usage : Number.NaN;
  return { ...s, cpu, cpuHistory: appendBounded(s.cpuHistory, usage, SHORT_HISTORY) };
}

export function withTotalUsage(s: PerformanceState, answer: TotalUsage | null): PerformanceState {
  const processes = isRecord(answer) && answer.processes != null ? String(answer.processes) : null;
  return { ...s, processes };
}

export function withMemory(s: PerformanceState, answer: Memory): PerformanceState {
  if (!isRecord(answer)) return s;
  const memory: Memory = answer;
  const total = toDecimalUnits(memory.total);
  return {
    ...s,
    memory,
    maxMemory: memoryTop(total),
    memoryHistory: appendBounded(
      s.memoryHistory,
      memorySample(memory.active, total),
      SHORT_HISTORY,
    ),
  };
}

/**
 * A GPU record from the native side, or the placeholder when the call answered nothing or
 * failed (pass `undefined` for a failure). Each answer adds one utilisation sample.
 */
export function withGpu(
  s: PerformanceState,
  answer: GpuInformations | null | undefined,
): PerformanceState {
  const fromNative = isRecord(answer);
  const gpu: GpuInformations = fromNative ? answer : GPU_PLACEHOLDER;
  const gpuHistory =
    'utilization' in gpu
      ? appendBounded(s.gpuHistory, leadingInteger(gpu.utilization), SHORT_HISTORY)
      : s.gpuHistory;
  return { ...s, gpu, gpuFromNative: fromNative, gpuHistory };
}

function networkStep(
  n: NetworkState,
  records: readonly NetworkRecord[],
  name: string,
): NetworkState {
  const sample = sampleFor(records, name);
  return {
    download: appendBounded(n.download, sample.download, SHORT_HISTORY),
    upload: appendBounded(n.upload, sample.upload, SHORT_HISTORY),
    total_download: sample.total_download,
    total_upload: sample.total_upload,
  };
}

/** The interface each network view follows, from the last interface list. */
export function viewInterface(s: PerformanceState, kind: NetworkKind): string {
  return pickInterface(s.interfaces, kind);
}

export function withNetwork(
  s: PerformanceState,
  answer: readonly NetworkRecord[],
): PerformanceState {
  if (!Array.isArray(answer)) return s;
  const records: readonly NetworkRecord[] = answer.filter(isRecord);
  return {
    ...s,
    wifi: networkStep(s.wifi, records, viewInterface(s, 'wifi')),
    ethernet: networkStep(s.ethernet, records, viewInterface(s, 'ethernet')),
  };
}

export function withDisks(s: PerformanceState, answer: readonly DiskRecord[]): PerformanceState {
  if (!Array.isArray(answer)) return s;
  return { ...s, disks: updateDiskHistories(s.disks, answer.filter(isRecord)) };
}
