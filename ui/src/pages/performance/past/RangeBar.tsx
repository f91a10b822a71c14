import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { callCommand } from '../../../shell/callCommand';
import { isPast, RANGES, rangeWindow, type PastRange } from './ranges';
import { useRange } from './RangeContext';
import { Bar, Choice, Choices, ExportRow, Status } from './styles';

type Saved = { kind: 'saved'; path: string } | { kind: 'failed'; error: string } | null;

/** Saves the range as CSV through the desktop's save dialog, and says where it went. */
function ExportButton({ range }: { range: PastRange }) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [saved, setSaved] = useState<Saved>(null);
  useEffect(() => setSaved(null), [range]);
  const run = () => {
    setBusy(true);
    setSaved(null);
    callCommand('export_history', {
      ...rangeWindow(range, Date.now()),
      title: t('history.export_title'),
      accept: t('history.export_save'),
      cancel: t('history.export_cancel'),
    }).then(
      (path) => {
        setBusy(false);
        // null: the dialog was cancelled, nothing to say.
        if (typeof path === 'string') setSaved({ kind: 'saved', path });
      },
      (error: unknown) => {
        setBusy(false);
        console.error('Error exporting history:', error);
        setSaved({ kind: 'failed', error: String(error) });
      },
    );
  };
  return (
    <ExportRow>
      {saved && (
        <Status data-export-status={saved.kind} role="status">
          {saved.kind === 'saved'
            ? `${t('history.saved_to')} ${saved.path}`
            : `${t('history.export_failed')} ${saved.error}`}
        </Status>
      )}
      <Choice type="button" data-export onClick={run} disabled={busy}>
        {t('history.export')}
      </Choice>
    </ExportRow>
  );
}

/** Live or a past range, above the big graph; Export in a past range. */
export function RangeBar() {
  const { t } = useTranslation();
  const { range, setRange } = useRange();
  return (
    <Bar>
      <Choices role="group" aria-label={t('history.range')}>
        {RANGES.map(({ key }) => (
          <Choice
            key={key}
            type="button"
            data-range={key}
            aria-pressed={range === key}
            $on={range === key}
            onClick={() => setRange(key)}
          >
            {t(`history.${key}`)}
          </Choice>
        ))}
      </Choices>
      {isPast(range) && <ExportButton range={range} />}
    </Bar>
  );
}
