import { memo, useContext, type ReactNode } from 'react';
import { HistoryGraph } from './HistoryGraph';
import { PastView } from './past/PastView';
import { RangeBar } from './past/RangeBar';
import { useRange } from './past/RangeContext';
import { isPast } from './past/ranges';
import type { ViewSeries } from './past/series';
import { GraphShownContext } from './store';
import type { GraphClock } from './useGraphClock';
import { Subtitle, Title, TitleRow, View } from './styles';

interface DetailViewProps {
  /** The view's own graph clock (see useViewClock), whose ticks advance the graph. */
  tick: GraphClock;
  title: string;
  subtitle: string;
  first: readonly number[];
  second?: readonly number[];
  maxValue?: number;
  /** The recorded series a past range draws (null: none to ask for). */
  past?: ViewSeries | null;
  children?: ReactNode;
}

/**
 * Its children as last drawn while the view was shown. Every view runs all the time, but a
 * hidden one need not redraw its figures for each answer: they catch up when it is shown again.
 */
const WhileShown = memo(
  function WhileShown({ children }: { shown: boolean; children?: ReactNode }) {
    return children;
  },
  (_, next) => !next.shown,
);

/**
 * The frame every detail view shares: title row, range control, large graph, then the figures.
 * In a past range the recorded graph takes the live one's place and the figures (which are the
 * present's) give way to the panel of a picked moment; the live graph stays mounted, hidden, so
 * Live comes back as it was left.
 */
export function DetailView({
  tick,
  title,
  subtitle,
  first,
  second,
  maxValue,
  past,
  children,
}: DetailViewProps) {
  const shown = useContext(GraphShownContext);
  const { range } = useRange();
  const live = !isPast(range);
  return (
    <View>
      <WhileShown shown={shown}>
        <TitleRow>
          <Title>{title}</Title>
          <Subtitle>{subtitle}</Subtitle>
        </TitleRow>
      </WhileShown>
      {shown && <RangeBar />}
      <div style={live ? { display: 'contents' } : { display: 'none' }}>
        <GraphShownContext.Provider value={shown && live}>
          <HistoryGraph
            tick={tick}
            firstGraphValue={first}
            secondGraphValue={second}
            maxValue={maxValue}
            width="98%"
            height="40vh"
          />
        </GraphShownContext.Provider>
      </div>
      {shown && isPast(range) && (
        <PastView key={range} range={range} series={past ?? null} title={title} />
      )}
      {live && <WhileShown shown={shown}>{children}</WhileShown>}
    </View>
  );
}
