import { memo, useContext, type ReactNode } from 'react';
import { HistoryGraph } from './HistoryGraph';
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

/** The frame every detail view shares: title row, large graph, then the figures. */
export function DetailView({
  tick,
  title,
  subtitle,
  first,
  second,
  maxValue,
  children,
}: DetailViewProps) {
  const shown = useContext(GraphShownContext);
  return (
    <View>
      <WhileShown shown={shown}>
        <TitleRow>
          <Title>{title}</Title>
          <Subtitle>{subtitle}</Subtitle>
        </TitleRow>
      </WhileShown>
      <HistoryGraph
        tick={tick}
        firstGraphValue={first}
        secondGraphValue={second}
        maxValue={maxValue}
        width="98%"
        height="40vh"
      />
      <WhileShown shown={shown}>{children}</WhileShown>
    </View>
  );
}
