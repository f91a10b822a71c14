// The look of the disks page. Colours come from the settings through CSS variables set once on the
// page element.
import styled, { keyframes } from 'styled-components';

export const Page = styled.section`
  width: 100%;
  height: 100%;
  background: var(--disks-background);
  padding: 20px;
  overflow-y: auto;
  display: flex;
  flex-wrap: wrap;
  align-content: flex-start;
`;

export const Loading = styled.p`
  color: var(--disks-size);
`;

// One box to a row; two while the window is less than 600 pixels high.
export const DiskBox = styled.div`
  background: var(--disks-boxes-background);
  border-radius: 8px;
  box-shadow: 0 4px 8px rgba(0, 0, 0, 0.3);
  padding: 20px;
  margin: 10px;
  max-height: calc(100vh - 40px);
  overflow-y: auto;
  flex-grow: 1;
  width: calc(100% - 20px);
  @media (max-height: 599.98px) {
    width: calc(50% - 20px);
  }
`;

export const DiskName = styled.h3`
  font-size: 1.17em;
  font-weight: 400;
  margin-top: 0;
  color: var(--disks-name);
`;

export const DiskSize = styled.p`
  font-size: 1.1em;
  color: var(--disks-size);
`;

export const Partitions = styled.ul`
  list-style: none;
`;

// 40 pixels high while its items fit on one line; in a narrow box they wrap onto a second line
// and the bar grows to hold them, rather than run together or be cut.
export const PartitionBar = styled.li`
  position: relative;
  width: 100%;
  min-height: 40px;
  margin: 20px 0;
  background: var(--disks-partition-background);
  border-radius: 8px;
`;

const grow = keyframes`
  from { width: 0; }
`;

// The width is set on the element itself: the growth plays once, when the bar appears.
export const UsageFill = styled.div`
  position: absolute;
  left: 0;
  top: 0;
  height: 100%;
  background: var(--disks-partition-usage-background);
  border-radius: 8px;
  animation: ${grow} 1s ease-in-out;
`;

export const ItemRow = styled.div`
  position: relative;
  min-height: 40px;
  display: flex;
  flex-wrap: wrap;
  justify-content: space-between;
  align-items: center;
  gap: 2px 12px;
  padding: 10px;
  font-size: 0.95em;
  white-space: nowrap;
`;

const ITEM_COLORS = {
  name: 'var(--disks-partition-name)',
  size: 'var(--disks-partition-usage)',
  mount_point: 'var(--disks-partition-type)',
  file_system: 'var(--disks-partition-type)',
  usage: 'var(--disks-partition-usage)',
} as const;

// An item longer than the whole bar (a deep mount point) is cut with an ellipsis; its title
// shows it whole.
export const Item = styled.span<{ $kind: keyof typeof ITEM_COLORS }>`
  min-width: 0;
  max-width: 100%;
  overflow: hidden;
  text-overflow: ellipsis;
  color: ${({ $kind }) => ITEM_COLORS[$kind]};
  font-weight: ${({ $kind }) => ($kind === 'name' ? 700 : 400)};
`;
