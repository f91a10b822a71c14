// The look of the detail views. Colours come from the page's settings through CSS variables
// set once on the page (see PerformancePage), so no style is regenerated when a value changes.
import styled from 'styled-components';

export const View = styled.section`
  width: 100%;
  min-height: 100%;
  background: var(--perf-background);
  display: flex;
  flex-direction: column;
  align-items: center;
`;

export const TitleRow = styled.header`
  width: 100%;
  display: flex;
  flex-wrap: wrap;
  justify-content: space-between;
  align-items: center;
  padding: 10px 0;
`;

export const Title = styled.h1`
  font-size: 30px;
  font-weight: 400;
  color: var(--perf-title);
  margin: 7px;
`;

export const Subtitle = styled.h2`
  font-size: 20px;
  font-weight: 400;
  color: var(--perf-title);
  margin: 7px;
`;

export const Figures = styled.div`
  margin-top: 100px;
  width: 70%;
  display: flex;
  flex-direction: row;
`;

export const LeftColumn = styled.div`
  flex: 1;
`;

export const RightColumn = styled.div`
  flex: 1;
  text-align: left;
  border-left: 2px solid white;
`;

const figure = `
  margin: 5px 20px;
  flex-shrink: 0;
`;

export const SmallLabel = styled.span`
  ${figure}
  color: var(--perf-label);
  font-size: 14px;
`;

export const Label = styled.span`
  ${figure}
  color: var(--perf-label);
  font-size: 18px;
`;

export const SmallValue = styled.span`
  ${figure}
  color: var(--perf-value);
  font-size: 18px;
`;

export const Value = styled.span`
  ${figure}
  color: var(--perf-value);
  font-size: 20px;
`;

export const Heading = styled.h3`
  ${figure}
  margin: 7px;
  color: var(--perf-value);
  font-size: 24px;
  font-weight: 400;
  display: flex;
  align-items: center;
  gap: 0.5em;
`;

/**
 * A label at the left and its value at the right of the column. Figures never shrink, so in a
 * narrow window the value wraps under its label instead of running over the next column.
 */
export const Row = styled.div`
  display: flex;
  flex-wrap: wrap;
  justify-content: space-between;
  align-items: center;
`;

/** Stacks stand two to a line, spread across the column, wrapping when narrow. */
export const Stacks = styled.div`
  display: flex;
  flex-wrap: wrap;
  justify-content: space-between;
`;

/** A label above its value. */
export const Stack = styled.div<{ $right?: boolean }>`
  display: flex;
  flex-direction: column;
  flex: 1 1 40%;
  min-width: max-content;
  text-align: ${(p) => (p.$right ? 'right' : 'left')};
`;
