// The look of the range control, the past graph and the moment panel, in the performance
// page's colours (CSS variables set on the page).
import styled from 'styled-components';

export const Bar = styled.div`
  width: 98%;
  display: flex;
  flex-wrap: wrap;
  align-items: center;
  justify-content: space-between;
  gap: 6px;
  margin-bottom: 8px;
`;

export const Choices = styled.div`
  display: flex;
  flex-wrap: wrap;
  gap: 4px;
`;

export const Choice = styled.button<{ $on?: boolean }>`
  font-size: 13px;
  padding: 3px 9px;
  border-radius: 4px;
  border: 1px solid var(--perf-label);
  background: ${(p) => (p.$on ? 'var(--perf-value)' : 'transparent')};
  color: ${(p) => (p.$on ? 'var(--perf-background)' : 'var(--perf-value)')};
  cursor: pointer;
  white-space: nowrap;
  &:focus-visible {
    outline: 2px solid var(--perf-value);
    outline-offset: 1px;
  }
`;

export const ExportRow = styled.div`
  display: flex;
  align-items: center;
  gap: 8px;
  min-width: 0;
`;

export const Status = styled.span`
  color: var(--perf-label);
  font-size: 13px;
  overflow-wrap: anywhere;
`;

export const Readout = styled.div`
  width: 98%;
  min-height: 22px;
  display: flex;
  flex-wrap: wrap;
  gap: 4px 14px;
  color: var(--perf-label);
  font-size: 13px;
  margin-bottom: 4px;
`;

export const ReadoutValue = styled.span`
  color: var(--perf-value);
`;

export const GraphBox = styled.div`
  position: relative;
  width: 98%;
  height: 40vh;
  cursor: crosshair;
  &:focus-visible {
    outline: 1px dashed var(--perf-label);
  }
`;

export const GraphNote = styled.p`
  position: absolute;
  inset: 0;
  display: flex;
  align-items: center;
  justify-content: center;
  text-align: center;
  padding: 16px;
  color: var(--perf-value);
  font-size: 15px;
  line-height: 1.4;
  opacity: 0.85;
`;

export const Panel = styled.section`
  width: 98%;
  margin-top: 12px;
  border: 1px solid var(--perf-label);
  border-radius: 5px;
  padding: 8px 10px;
  color: var(--perf-value);
`;

export const PanelHead = styled.header`
  display: flex;
  align-items: center;
  justify-content: space-between;
  gap: 8px;
  margin-bottom: 6px;
`;

export const PanelTitle = styled.h3`
  font-size: 18px;
  font-weight: 400;
  color: var(--perf-title);
`;

export const PanelDay = styled.span`
  color: var(--perf-label);
  font-size: 14px;
  margin-left: 8px;
`;

// The panel's table fits the panel at every width, never scrolling sideways: the columns share
// the width in fixed parts, the name and user are cut with an ellipsis (the row's title and the
// cell's own give them whole), and figures and headers wrap when their column is narrow.
export const Table = styled.table`
  width: 100%;
  table-layout: fixed;
  border-collapse: collapse;
  font-size: 13px;
  col.rank {
    width: 9%;
  }
  col.name {
    width: 21%;
  }
  col.user {
    width: 14%;
  }
  col.cpu {
    width: 11%;
  }
  col.figure {
    width: 15%;
  }
  th {
    color: var(--perf-label);
    font-weight: 400;
    text-align: left;
    padding: 3px 4px;
    overflow-wrap: anywhere;
    vertical-align: bottom;
  }
  td {
    padding: 3px 4px;
    border-top: 1px solid #ffffff1a;
    overflow-wrap: anywhere;
  }
  td.number,
  th.number {
    text-align: right;
  }
  td.cut {
    overflow: hidden;
    white-space: nowrap;
    text-overflow: ellipsis;
  }
  tbody tr:hover {
    background: #ffffff12;
  }
`;
