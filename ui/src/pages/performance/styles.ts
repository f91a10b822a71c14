// The look of the detail views. Colours come from the page's settings through CSS variables
// set once on the page (see PerformancePage), so no style is regenerated when a value changes.
import styled from 'styled-components';

/**
 * Below this view width the figures' two columns stand one above the other, each the view's
 * full width: side by side, a column of a 800-pixel window would be about 200 pixels wide, too
 * narrow for the longer labels and headings of some languages ("Zwischengespeichert",
 * "Auslagerungsspeicher").
 */
export const COLUMNS_MIN_WIDTH = 640;

export const View = styled.section`
  width: 100%;
  min-height: 100%;
  container: view / inline-size;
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
  @container view (max-width: ${COLUMNS_MIN_WIDTH}px) {
    width: 94%;
    flex-direction: column;
    gap: 20px;
  }
`;

// Each column is a size container: its rows choose their layout from the column's width.
export const LeftColumn = styled.div`
  flex: 1;
  min-width: 0;
  container-type: inline-size;
`;

export const RightColumn = styled.div`
  flex: 1;
  min-width: 0;
  container-type: inline-size;
  text-align: left;
  border-left: 2px solid white;
  @container view (max-width: ${COLUMNS_MIN_WIDTH}px) {
    border-left: none;
    border-top: 2px solid white;
    padding-top: 10px;
  }
`;

/** Below this column width every row of the column stands as a label above its value. */
export const ROW_MIN_WIDTH = 320;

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
 * narrow window the value goes under its label instead of running over the next column. Left
 * to wrapping alone, a column would mix the two forms (a short label keeps its value beside
 * it, a long one does not), so a column too narrow for its longer rows (the window's default
 * 800 pixels gives columns of about 200) puts every value under its label, and only a row too
 * long even for a wide column wraps by itself.
 */
export const Row = styled.div`
  display: flex;
  flex-wrap: wrap;
  justify-content: space-between;
  align-items: center;
  @container (max-width: ${ROW_MIN_WIDTH}px) {
    flex-direction: column;
    align-items: flex-start;
  }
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
