import { useContext, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import styled from 'styled-components';
import type { GpuProcess } from '../../contract';
import { callCommand } from '../../shell/callCommand';
import { usePolling } from '../../shell/usePolling';
import { busiestOnCard, gpuBusyText, gpuMemoryText } from './gpuProcesses';
import { GraphShownContext, PerformanceSettingsContext } from './store';
import { Label, SmallLabel, SmallValue } from './styles';

const List = styled.section`
  margin-top: 40px;
  width: 70%;
`;

const Table = styled.table`
  width: 100%;
  border-collapse: collapse;
  th {
    text-align: start;
    font-weight: 400;
  }
  td,
  th {
    padding: 4px 8px;
  }
  td + td,
  th + th {
    text-align: end;
  }
`;

/**
 * The processes using the card named `card` now, busiest first (up to five). Polled only while
 * the view is shown; each process is named once, through its details.
 */
export function GpuProcessList({ card }: { card: string | null }) {
  const { t } = useTranslation();
  const shown = useContext(GraphShownContext);
  const period = useContext(PerformanceSettingsContext)?.performance_update_time ?? 1000;
  const [processes, setProcesses] = useState<GpuProcess[]>([]);
  const [names, setNames] = useState<ReadonlyMap<number, string>>(new Map());
  const asked = useRef(new Set<number>());

  usePolling(
    'get_gpu_processes',
    period,
    (list) => {
      const busiest = busiestOnCard(list, card);
      setProcesses(busiest);
      for (const p of busiest) {
        if (asked.current.has(p.pid)) continue;
        asked.current.add(p.pid);
        // A process that ended meanwhile stays shown by its pid alone.
        callCommand('get_process_details', { pid: String(p.pid) }).then(
          (details) => setNames((old) => new Map(old).set(p.pid, details.name)),
          () => undefined,
        );
      }
    },
    { stopped: !shown, restartOn: [card] },
  );

  if (card == null) return null;
  return (
    <List aria-label={t('performance.gpu_processes')} data-gpu-processes>
      <Label as="h3">{t('performance.gpu_processes')}</Label>
      {processes.length === 0 ? (
        <SmallLabel as="p" data-gpu-processes-none>
          {t('performance.gpu_processes_none')}
        </SmallLabel>
      ) : (
        <Table>
          <thead>
            <tr>
              <SmallLabel as="th">{t('performance.gpu_process')}</SmallLabel>
              <SmallLabel as="th">{t('performance.gpu_busy')}</SmallLabel>
              <SmallLabel as="th">{t('performance.memory')}</SmallLabel>
            </tr>
          </thead>
          <tbody>
            {processes.map((p) => (
              <tr key={p.pid} data-gpu-process={p.pid}>
                <SmallValue as="td">
                  {names.get(p.pid) ?? ''} ({p.pid})
                </SmallValue>
                <SmallValue as="td">{gpuBusyText(p.busy)}</SmallValue>
                <SmallValue as="td">{gpuMemoryText(p.memory)}</SmallValue>
              </tr>
            ))}
          </tbody>
        </Table>
      )}
    </List>
  );
}
