import { useState, type CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';
import { EmptyNote } from '../../shell/EmptyNote';
import { usePolling } from '../../shell/usePolling';
import { useSectionSettings } from '../../shell/useSectionSettings';
import { frameColor } from './battery';
import { BatteryBox } from './BatteryBox';
import { orderChips } from './chips';
import { HeatBar } from './HeatBar';
import type { BatteryData, HwMonData } from '../../contract';
import { Box, BoxTitle, Grid, Page, Reading, SensorList, SensorRow, Title } from './styles';

function formatReading(value: unknown): string {
  return typeof value === 'number' ? `${value.toFixed(2)}°C` : 'N/A';
}

/**
 * The sensors page: a box per hardware-monitoring chip, most sensors first, and one box for every
 * battery ahead of them. Both lists are polled every `sensors_update_time` milliseconds.
 */
export function SensorsPage() {
  const { t } = useTranslation();
  const { config } = useSectionSettings('sensors');
  // One heat-bar holder for every bar of the page: the colours as they were when it was shown.
  const { config: heatColors } = useSectionSettings('heatbar');
  // Null until the first list arrives.
  const [chips, setChips] = useState<readonly HwMonData[] | null>(null);
  const [batteries, setBatteries] = useState<readonly BatteryData[] | null>(null);
  const shownChips = orderChips(chips ?? []);
  // Both lists known and nothing in either: the page says so instead of showing only its title.
  const nothing =
    chips !== null && batteries !== null && shownChips.length === 0 && batteries.length === 0;

  const period = config.sensors_update_time;
  usePolling('get_sensors', period, (answer) => {
    if (Array.isArray(answer)) setChips(answer);
  });
  usePolling(
    'get_batteries',
    period,
    (answer) => {
      if (Array.isArray(answer)) setBatteries(answer);
    },
    { errorText: 'Error fetching battery data:' },
  );

  const vars = {
    '--sensors-background': config.sensors_background_color,
    '--sensors-foreground': config.sensors_foreground_color,
    '--sensors-boxes-background': config.sensors_boxes_background_color,
    '--sensors-boxes-foreground': config.sensors_boxes_foreground_color,
    '--sensors-boxes-title': config.sensors_boxes_title_foreground_color,
    '--sensors-battery-fill': config.sensors_battery_background_color,
    '--sensors-battery-frame-80': frameColor(config.sensors_battery_frame_color),
  } as CSSProperties;

  return (
    <Page data-page-content="sensors" style={vars}>
      <Title>{t('sensors.title')}</Title>
      {nothing && <EmptyNote role="sensors" text={t('sensors.none')} />}
      <Grid>
        {batteries !== null && batteries.length > 0 && <BatteryBox batteries={batteries} />}
        {shownChips.map((chip, i) => (
          <Box key={i} data-box="chip">
            <BoxTitle>{chip.name}</BoxTitle>
            <SensorList>
              {chip.sensors.map((sensor, j) => (
                <SensorRow key={j} data-sensor={sensor.name}>
                  <span>
                    <bdi>{sensor.name}</bdi>: <Reading>{formatReading(sensor.value)}</Reading>
                  </span>
                  <HeatBar value={sensor.value} critical={sensor.critical} colors={heatColors} />
                </SensorRow>
              ))}
            </SensorList>
          </Box>
        ))}
      </Grid>
    </Page>
  );
}
