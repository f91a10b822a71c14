// The look of the sensors page. Colours come from the settings through CSS variables set once on
// the page element, so a new value does not make new style classes.
import styled, { keyframes } from 'styled-components';

export const Page = styled.section`
  width: 100%;
  height: 100%;
  background: var(--sensors-background);
  color: var(--sensors-foreground);
  padding: 20px;
  display: flex;
  flex-direction: column;
  overflow-y: auto;
`;

export const Title = styled.h1`
  font-size: 2em;
  font-weight: 400;
  text-align: center;
  color: var(--sensors-foreground);
  margin-bottom: 10px;
`;

export const Grid = styled.div`
  display: grid;
  grid-template-columns: repeat(auto-fill, minmax(330px, 1fr));
  gap: 20px;
`;

export const Box = styled.div`
  background: var(--sensors-boxes-background);
  border-radius: 8px;
  padding: 20px;
  box-shadow: 0 4px 8px rgba(0, 0, 0, 0.3);
  min-height: 100px;
  display: flex;
  flex-direction: column;
  align-items: center;
  justify-content: center;
  overflow: hidden;
`;

export const BoxTitle = styled.h2`
  color: var(--sensors-boxes-title);
  font-size: 24px;
  font-weight: 700;
  margin-bottom: 20px;
  text-align: center;
`;

export const SensorList = styled.ul`
  list-style: none;
  width: 100%;
  display: flex;
  flex-direction: column;
  gap: 5px;
  overflow-y: auto;
  color: var(--sensors-boxes-foreground);
`;

export const SensorRow = styled.li`
  display: flex;
  justify-content: space-between;
  align-items: center;
`;

export const Bar = styled.div`
  width: 100px;
  height: 15px;
  flex: none;
  background: #eee;
  margin-left: 10px;
  display: flex;
`;

export const Segment = styled.div`
  height: 100%;
`;

export const BatteryBlock = styled.div`
  display: flex;
  flex-direction: column;
  align-items: center;
`;

export const BatteryRow = styled.div`
  display: flex;
  align-items: flex-start;
`;

export const BatteryLines = styled.ul`
  list-style: none;
  margin-top: 30px;
  display: flex;
  flex-direction: column;
  gap: 3px;
  color: var(--sensors-boxes-foreground);
`;

// The space the drawing sits in: 20 pixels right of it before the lines.
export const DrawingSpace = styled.div`
  margin-right: 20px;
  display: flex;
  justify-content: center;
`;

// 130 x 220 outside; the border is the frame colour at 80% opacity.
export const BatteryBody = styled.div`
  position: relative;
  width: 130px;
  height: 220px;
  margin: 20px;
  background: rgb(6, 6, 6);
  border: 10px solid var(--sensors-battery-frame-80);
  border-radius: 15px;
`;

// Positions are taken from the padding box, 10 pixels inside the outer edge: its top lies 27
// pixels above the body's outer top edge.
export const BatteryTerminal = styled.div`
  position: absolute;
  top: -37px;
  left: 50%;
  transform: translateX(-50%);
  width: 60px;
  height: 15px;
  background: var(--sensors-battery-frame-80);
  border-radius: 10px 10px 0 0;
`;

const rise = keyframes`
  from { height: 0; }
`;

// The height is set on the element itself: the rise plays once, when the fill appears, and later
// levels take effect at once.
export const BatteryFill = styled.div`
  position: absolute;
  left: 6px;
  bottom: 6px;
  width: 98px;
  background: var(--sensors-battery-fill);
  border-radius: 5px;
  animation: ${rise} 2s linear;
`;

/**
 * A reading or figure beside its translated label. Isolated from the label's direction, so an
 * Arabic label does not pull the number to its other side or split "01AV422" in two, and kept
 * on one line with its unit ("29 °C", "179 minutes").
 */
export const Reading = styled.bdi`
  white-space: nowrap;
`;
