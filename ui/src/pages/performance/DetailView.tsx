import type { ReactNode } from 'react';
import { HistoryGraph } from './HistoryGraph';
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

/** The frame every detail view shares: title row, large graph, then the figures. */
export function DetailView({ tick, title, subtitle, first, second, maxValue, children }: DetailViewProps) {
  return (
    <View>
      <TitleRow>
        <Title>{title}</Title>
        <Subtitle>{subtitle}</Subtitle>
      </TitleRow>
      <HistoryGraph
        tick={tick}
        firstGraphValue={first}
        secondGraphValue={second}
        maxValue={maxValue}
        width="98%"
        height="40vh"
      />
      {children}
    </View>
  );
}

