import { useEffect, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { usePageStore } from '../../../shell/pageStore';
import { parseSearch } from './query';

/**
 * Hands the search box the words of `search` that the filter leaves out, each with its reason in
 * the page's language; none once the page is left.
 */
export function useSearchMarks(search: string) {
  const { t } = useTranslation();
  const setMarks = usePageStore((s) => s.setProcessSearchMarks);
  const problems = useMemo(() => parseSearch(search).problems, [search]);
  useEffect(() => {
    setMarks(
      problems.map((p) => ({
        word: search.slice(p.start, p.end),
        start: p.start,
        end: p.end,
        reason: t(`navbar.search.needs_${p.needs}`, { field: p.field }),
      })),
    );
  }, [problems, search, setMarks, t]);
  useEffect(() => () => setMarks([]), [setMarks]);
}
