// The look of the settings page: fixed colours, not settings.
import styled, { keyframes } from 'styled-components';
import { FOCUS_RING, focusRing } from '../../shell/focus';

export const Page = styled.section`
  width: 100%;
  height: 100%;
  background: #2b2b2b;
  overflow: auto;
`;

export const TopRow = styled.div`
  display: flex;
  justify-content: space-between;
  align-items: center;
  margin-bottom: 20px;
`;

export const ResetButton = styled.button`
  background: #f3eae8;
  color: #212830;
  border-radius: 5px;
  border: none;
  outline: none;
  font-size: 12px;
  cursor: pointer;
  margin: 10px 0 0 15px;
  padding: 10px 20px;
  box-shadow: 0 4px 8px rgba(0, 0, 0, 0.2);
  transition:
    background 0.3s,
    box-shadow 0.3s;
  &:hover {
    background: #e5d8d4;
    box-shadow: 0 6px 12px rgba(0, 0, 0, 0.3);
  }
  &:active {
    background: #d4c3c0;
  }
  ${focusRing}
`;

export const LanguageArea = styled.div`
  display: flex;
  align-items: center;
`;

export const LanguageLabel = styled.label`
  display: block;
  color: white;
  margin: 10px 0;
`;

// Drawn by the page, not the toolkit's theme, so that its background and text colours hold.
export const LanguageSelect = styled.select`
  appearance: none;
  -webkit-appearance: none;
  padding: 0 10px;
  height: 34px;
  width: auto;
  border: 1px solid #444;
  border-radius: 5px;
  background: #333;
  /* Light text: the dark #212830 of the reset button cannot be read on this background. */
  color: #ffffff;
  margin: 10px 15px 0 10px;
  ${focusRing}
`;

export const CardGrid = styled.div`
  display: grid;
  grid-template-columns: repeat(auto-fill, minmax(450px, 1fr));
  column-gap: 30px;
  row-gap: 0;
  background: #2b2b2b;
  padding: 20px;
`;

export const Card = styled.div`
  background: #3a3a3a;
  color: white;
  padding: 20px;
  border-radius: 10px;
  margin: 20px;
  box-shadow: 0 4px 8px rgba(0, 0, 0, 0.3);
`;

export const CardTitle = styled.h2`
  font-size: 1.5em;
  font-weight: 400;
  text-align: center;
`;

export const Rule = styled.hr`
  border: none;
  height: 1px;
  background: #444;
  margin: 20px 0;
`;

export const SubHeading = styled.h3`
  font-size: 1.17em;
  font-weight: 400;
`;

export const ColumnsHeading = styled.h3`
  font-size: 1.17em;
  font-weight: 400;
  margin: 20px 0 10px;
`;

export const TimeLabel = styled.label`
  display: block;
  margin: 10px 0;
`;

// The field and its unit side by side, the field taking the free width.
export const TimeRow = styled.span`
  display: flex;
  align-items: center;
  gap: 8px;
  margin-top: 5px;
`;

export const TimeInput = styled.input<{ $marked: boolean }>`
  display: block;
  flex: 1;
  min-width: 0;
  padding: 10px;
  border: 1px solid ${(p) => (p.$marked ? '#ff6b6b' : '#444')};
  box-shadow: ${(p) => (p.$marked ? '0 0 0 1px #ff6b6b' : 'none')};
  border-radius: 5px;
  background: #333;
  color: white;
  outline: none;
  ${focusRing}
`;

export const TimeUnit = styled.span`
  flex: none;
  color: #cccccc;
`;

export const ColorRow = styled.label`
  display: flex;
  align-items: center;
  margin: 10px 0;
`;

export const ColorText = styled.span`
  flex: 1;
  margin-right: 10px;
`;

export const ColorInput = styled.input`
  width: 50px;
  height: 30px;
  border: 2px solid #bbbbbb;
  border-radius: 8px;
  padding: 0;
  background: transparent;
  cursor: pointer;
  &::-webkit-color-swatch-wrapper {
    padding: 0;
  }
  &::-webkit-color-swatch {
    border: none;
    border-radius: 5px;
  }
  ${focusRing}
`;

export const ColumnGrid = styled.div`
  display: flex;
  gap: 10px;
  & > div {
    flex: 1;
    display: flex;
    flex-direction: column;
  }
`;

const squeeze = keyframes`
  50% { transform: scale(0.9); }
`;

export const CheckItem = styled.label`
  display: flex;
  align-items: center;
  font-size: 15px;
  line-height: 18px;
  padding: 6px 8px;
  border-radius: 6px;
  user-select: none;
  cursor: pointer;
  position: relative;
  /* Hidden from sight but not from the keyboard: the drawn box shows its state and focus. */
  & input {
    position: absolute;
    width: 1px;
    height: 1px;
    opacity: 0;
    margin: 0;
    pointer-events: none;
  }
  & input:focus-visible + .box {
    outline: ${FOCUS_RING};
    outline-offset: 2px;
  }
  & .box {
    flex: none;
    position: relative;
    width: 18px;
    height: 18px;
    border: 1px solid #cccfdb;
    border-radius: 4px;
    box-shadow: 0 1px 1px rgba(0, 16, 75, 0.05);
    transition: all 0.2s ease;
  }
  & .box svg {
    position: absolute;
    top: 3px;
    left: 2px;
    fill: none;
    stroke: white;
    stroke-width: 2;
    stroke-linecap: round;
    stroke-linejoin: round;
    stroke-dasharray: 16;
    stroke-dashoffset: 16;
  }
  & .text {
    margin-left: 8px;
  }
  &:hover {
    background: rgba(0, 119, 255, 0.06);
  }
  &:hover .box {
    border-color: #07f;
  }
  & input:checked + .box {
    background: #07f;
    border-color: #07f;
    animation: ${squeeze} 0.4s ease;
  }
  & input:checked + .box svg {
    stroke-dashoffset: 0;
    transition: stroke-dashoffset 0.3s ease 0.1s;
  }
`;
