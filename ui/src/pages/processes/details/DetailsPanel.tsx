import { useEffect, useId, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { FaTimes } from 'react-icons/fa';
import type { TranslationKey } from '../../../i18n/en';
import { PanelBox } from './styles';
import { formatElapsed, formatStartTime } from './detailsFormat';
import type { ProcessDetails } from '../../../contract';
import { useProcessDetails } from './useProcessDetails';

interface Props {
  pid: string;
  /** The process's start as its row gave it: a pid that now names another process is ended. */
  start: number | null;
  /** The table's refresh period in milliseconds. */
  period: number;
  killBar: boolean;
  onClose: () => void;
}

type Shown = string | number | null;

// A number's text, or null (shown as "Not available") when the field holds no number.
const ofNumber = (value: unknown, text: (n: number) => string) =>
  typeof value === 'number' && Number.isFinite(value) ? text(value) : null;
type Field = [keyof ProcessDetails, TranslationKey, (d: ProcessDetails, language: string) => Shown];

const FIELDS: readonly Field[] = [
  ['name', 'proc.table_value_name', (d) => d.name],
  ['pid', 'proc.table_value_pid', (d) => d.pid],
  ['command_line', 'proc.details.command_line', (d) => d.command_line],
  ['executable', 'proc.details.executable', (d) => d.executable],
  [
    'start_time',
    'proc.details.start_time',
    (d, l) => ofNumber(d.start_time, (ms) => formatStartTime(ms, l)),
  ],
  ['elapsed_seconds', 'proc.details.elapsed', (d) => ofNumber(d.elapsed_seconds, formatElapsed)],
  ['threads', 'proc.details.threads', (d) => d.threads],
  ['nice', 'proc.details.nice', (d) => d.nice],
  ['priority', 'proc.details.priority', (d) => d.priority],
  ['cgroup', 'proc.details.cgroup', (d) => d.cgroup],
  ['unit', 'proc.details.unit', (d) => d.unit],
  ['slice', 'proc.details.slice', (d) => d.slice],
  ['open_files', 'proc.details.open_files', (d) => d.open_files],
  ['working_directory', 'proc.details.working_directory', (d) => d.working_directory],
];

/**
 * The details of one process beside the table. It asks for them again at the table's period,
 * stays on the process it opened on whatever the selection does, and says so when that process
 * has ended (its last details stay in view). It takes the keyboard when it opens.
 */
export function DetailsPanel({ pid, start, period, killBar, onClose }: Props) {
  const { t, i18n } = useTranslation();
  const { details, ended } = useProcessDetails(pid, start, period);
  const titleId = useId();
  const panel = useRef<HTMLElement>(null);
  useEffect(() => panel.current?.focus({ preventScroll: true }), [pid]);

  return (
    <PanelBox
      ref={panel}
      $killBar={killBar}
      role="dialog"
      aria-labelledby={titleId}
      tabIndex={-1}
      data-role="process-details"
      data-pid={pid}
      data-ended={ended}
    >
      <header>
        <h2 id={titleId}>
          {t('proc.details.title')}
          {details ? ` · ${details.name}` : ''}
        </h2>
        <button
          type="button"
          aria-label={t('proc.details.close')}
          title={t('proc.details.close')}
          onClick={onClose}
        >
          <FaTimes size={14} aria-hidden="true" />
        </button>
      </header>
      {/* Always there, so the one change (the process ended) is read out when it comes. */}
      <p className="ended" role="status" data-role="details-ended">
        {ended ? t('proc.details.ended') : ''}
      </p>
      {details && (
        <dl>
          {FIELDS.map(([key, label, read]) => {
            const value = key in details ? read(details, i18n.language) : null;
            return (
              <div key={key} data-field={key}>
                <dt>{t(label)}</dt>
                {value === null ? (
                  <dd className="absent">{t('proc.details.unavailable')}</dd>
                ) : (
                  <dd>{String(value)}</dd>
                )}
              </div>
            );
          })}
        </dl>
      )}
    </PanelBox>
  );
}
