import type { NetworkRecord } from '../../contract';
import { decimalOrZero } from './history';

export type NetworkKind = 'wifi' | 'ethernet';

/** The interface a network view follows: the first Wi-Fi ('wl…') or Ethernet ('en…', 'eth…') name, or ''. */
export function pickInterface(interfaces: readonly string[], kind: NetworkKind): string {
  const wanted =
    kind === 'wifi'
      ? (n: string) => n.startsWith('wl')
      : (n: string) => n.startsWith('en') || n.startsWith('eth');
  return interfaces.find((n) => typeof n === 'string' && wanted(n)) ?? '';
}

export interface NetworkSample {
  download: number;
  upload: number;
  total_download: number | null;
  total_upload: number | null;
}

/** The figures of one interface in a network answer; zeros when the interface is not in it. */
export function sampleFor(records: readonly NetworkRecord[], interfaceName: string): NetworkSample {
  const record = records.find((r) => r?.interface === interfaceName);
  if (!record) return { download: 0, upload: 0, total_download: 0, total_upload: 0 };
  return {
    download: decimalOrZero(record.download),
    upload: decimalOrZero(record.upload),
    total_download: record.total_download ?? null,
    total_upload: record.total_upload ?? null,
  };
}
