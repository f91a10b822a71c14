import { useTranslation } from 'react-i18next';

/**
 * A figure's text, or a dash when the machine does not report it (the record holds null for
 * it); the reason shows on hover and is what a screen reader reads.
 */
export function FigureText({ text }: { text: string }) {
  const { t } = useTranslation();
  if (text !== '') return <>{text}</>;
  const reason = t('performance.not_reported');
  return (
    <span data-absent="" role="img" aria-label={reason} title={reason} style={{ cursor: 'help' }}>
      —
    </span>
  );
}
