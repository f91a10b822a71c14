import { useTranslation } from 'react-i18next';
import { batteryLines, fillHeightPercent } from './battery';
import type { BatteryData } from '../../contract';
import {
  BatteryBlock,
  BatteryBody,
  BatteryFill,
  BatteryLines,
  BatteryRow,
  BatteryTerminal,
  Box,
  BoxTitle,
  DrawingSpace,
  Reading,
} from './styles';

function BatteryDrawing({ percentage }: { percentage: number }) {
  return (
    <DrawingSpace>
      <BatteryBody data-battery-body="">
        <BatteryTerminal />
        <BatteryFill data-battery-fill="" style={{ height: `${fillHeightPercent(percentage)}%` }} />
      </BatteryBody>
    </DrawingSpace>
  );
}

/** One box holding every battery: Battery 1, Battery 2, ... in the order of the answer. */
export function BatteryBox({ batteries }: { batteries: readonly BatteryData[] }) {
  const { t } = useTranslation();
  if (batteries.length === 0) {
    // The same English text in every language.
    return <Box data-box="battery">Loading battery data...</Box>;
  }
  return (
    <Box data-box="battery">
      {batteries.map((battery, i) => (
        <BatteryBlock key={i} data-battery={i + 1}>
          <BoxTitle>{`${t('sensors.battery')} ${i + 1}`}</BoxTitle>
          <BatteryRow>
            <BatteryDrawing percentage={battery.percentage} />
            <BatteryLines>
              {batteryLines(battery).map(({ field, label, value, suffix }) => (
                <li key={field} data-line={field}>
                  {`${t(label)}: `}
                  <Reading>{`${value}${suffix === 'minutes' ? ` ${t('minutes')}` : suffix}`}</Reading>
                </li>
              ))}
            </BatteryLines>
          </BatteryRow>
        </BatteryBlock>
      ))}
    </Box>
  );
}
