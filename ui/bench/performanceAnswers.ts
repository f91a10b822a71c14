// A machine with a GPU, Wi-Fi, Ethernet and two disks whose figures move on every answer, for
// the performance page's benchmarks.
import { configWith } from '../e2e/configs';

// Figures that change on every answer, as on a working machine.
let n = 0;
const wave = (scale: number) => Math.round(scale * (1 + Math.sin(n++ / 7)) * 50) / 100;

/** The fake native side's answers for the performance page at an update period of `period` ms. */
export function performanceAnswers(period: number) {
  return {
    get_configs: () => configWith({ performance_update_time: period }),
    get_interfaces: () => ['lo', 'enp3s0', 'wlp2s0'],
    get_cpu_informations: () => ({
      name: 'AMD Ryzen 7 5800X',
      socket: '1',
      cores: '8',
      threads: '16',
      usage: wave(100),
      current_speed: String(wave(4)),
      base_speed: '3600000',
      max_speed: '4700000',
      virtualization: 'Enabled',
      uptime: `01:02:${String(n % 60).padStart(2, '0')}`,
      temperature: `${wave(80)} °C`,
    }),
    get_total_usages: () => ({ memory: '40', cpu: '12', processes: String(200 + (n % 50)) }),
    get_mem_info: () => ({
      total: 16_780_000_000,
      free: 1_000_000_000,
      available: 9_000_000_000,
      cached: 4_500_000_000,
      active: Math.round(wave(16_000_000_000)),
      swap_total: 2_000_000_000,
      swap_cache: 0,
    }),
    get_gpu_informations: () => ({
      name: 'AMD Radeon RX 6600',
      driver_version: null,
      memory_total: '8 GB',
      memory_used: `${Math.round(wave(8000))} MB`,
      memory_free: '8 GB',
      temperature: '45.0 °C',
      utilization: `${Math.round(wave(100))}%`,
      clock_speed: '2.49 GHz',
      wattage: '31.0 W',
      fan_speed: '1200 RPM',
      performance_state: 'auto',
    }),
    get_network: () =>
      ['enp3s0', 'wlp2s0'].map((name) => ({
        interface: name,
        upload: String(wave(20000)),
        download: String(wave(2000000)),
        total_upload: 7_000_000 + n,
        total_download: 98_765_432_100 + n,
      })),
    get_disks: () =>
      ['nvme0n1', 'sda'].map((name) => ({
        name,
        size: 512_000_000_000,
        partitions: [],
        read_speed: String(wave(500)),
        write_speed: String(wave(50)),
        total_read: 123_456_789 + n,
        total_write: n,
      })),
  };
}
