import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { callCommand } from '../../../shell/callCommand';
import { processMemoryText, processSpeedText } from '../../../shell/units';
import { clockText, dayText, sameDay } from './format';
import type { HistoryProcess, MomentQuery, ProcessesAt } from '../../../contract';
import { Choice, Panel, PanelDay, PanelHead, PanelTitle, Status, Table } from './styles';

type Answer =
  { kind: 'waiting' } | { kind: 'done'; at: ProcessesAt } | { kind: 'failed'; error: string };

function byRank(processes: readonly HistoryProcess[]): HistoryProcess[] {
  return [...processes].sort((a, b) => a.rank - b.rank);
}

/**
 * "At 14:03:12": the busiest processes, by rank, of the sample `query` names (the one nearest a
 * time, or the peak of a bucket), titled with that sample's own time.
 */
export function MomentPanel({ query, onClose }: { query: MomentQuery; onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const [answer, setAnswer] = useState<Answer>({ kind: 'waiting' });
  // A new query object for the same moment asks nothing again.
  const key = JSON.stringify(query);
  const time = 'time' in query ? query.time : query.from;
  useEffect(() => {
    let alive = true;
    setAnswer({ kind: 'waiting' });
    callCommand('get_processes_at', JSON.parse(key) as MomentQuery).then(
      (at) => alive && setAnswer({ kind: 'done', at }),
      (error: unknown) => {
        if (!alive) return;
        console.error('Error fetching processes:', error);
        setAnswer({ kind: 'failed', error: String(error) });
      },
    );
    return () => {
      alive = false;
    };
  }, [key]);

  const shownTime =
    answer.kind === 'done' && Number.isFinite(answer.at.time) ? answer.at.time : time;
  const processes =
    answer.kind === 'done' && Array.isArray(answer.at.processes) ? byRank(answer.at.processes) : [];
  return (
    <Panel data-moment-panel data-time={shownTime} aria-live="polite">
      <PanelHead>
        <PanelTitle>
          {`${t('history.at')} ${clockText(shownTime)}`}
          {!sameDay(shownTime, Date.now()) && (
            <PanelDay>{dayText(shownTime, i18n.language)}</PanelDay>
          )}
        </PanelTitle>
        <Choice type="button" data-close aria-label={t('history.close')} onClick={onClose}>
          ×
        </Choice>
      </PanelHead>
      {answer.kind === 'failed' && <Status>{answer.error}</Status>}
      {answer.kind === 'done' && processes.length === 0 && (
        <Status data-empty="moment">{t('history.no_processes')}</Status>
      )}
      {processes.length > 0 && (
        <Table>
          <colgroup>
            <col className="rank" />
            <col className="name" />
            <col className="user" />
            <col className="cpu" />
            <col className="figure" />
            <col className="figure" />
            <col className="figure" />
          </colgroup>
          <thead>
            <tr>
              <th className="number">{t('history.rank')}</th>
              <th>{t('proc.table_value_name')}</th>
              <th>{t('proc.table_value_user')}</th>
              <th className="number">{t('performance.cpu')}</th>
              <th className="number">{t('performance.memory')}</th>
              <th className="number">{t('history.disk_read')}</th>
              <th className="number">{t('history.disk_write')}</th>
            </tr>
          </thead>
          <tbody>
            {processes.map((p) => (
              <tr
                key={`${p.rank}-${p.pid}`}
                data-process={p.name}
                data-pid={p.pid}
                title={p.command}
              >
                <td className="number">{p.rank}</td>
                <td className="cut">{p.name}</td>
                <td className="cut" title={p.user}>
                  {p.user}
                </td>
                <td className="number">{`${Number(p.cpu).toFixed(1)} %`}</td>
                <td className="number">{processMemoryText(Number(p.memory))}</td>
                <td className="number">{processSpeedText(Number(p.read))}</td>
                <td className="number">{processSpeedText(Number(p.write))}</td>
              </tr>
            ))}
          </tbody>
        </Table>
      )}
    </Panel>
  );
}
