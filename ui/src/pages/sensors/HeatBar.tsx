import type { HeatbarConfig } from '../../contract';
import { HEATBAR_KEYS, heatBarSegments } from './heatBar';
import { Bar, Segment } from './styles';

interface HeatBarProps {
  value: number;
  critical: number | null;
  /** The ten colours, as the page read them when it was shown. */
  colors: HeatbarConfig;
}

/** The ten-band gauge of one reading against its critical temperature. */
export function HeatBar({ value, critical, colors }: HeatBarProps) {
  return (
    <Bar data-heatbar="">
      {heatBarSegments(value, critical).map(({ band, width }) => (
        <Segment
          key={band}
          data-band={band}
          style={{ width: `${width}%`, background: colors[HEATBAR_KEYS[band - 1]] }}
        />
      ))}
    </Bar>
  );
}
