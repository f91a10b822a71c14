import { useTranslation } from 'react-i18next';
import { DetailView } from './DetailView';
import { seriesForView } from './past/series';
import { FigureText } from './FigureText';
import { GpuProcessList } from './GpuProcessList';
import { shown } from './format';
import type { GpuInformations } from '../../contract';
import { usePerformance, useViewClock } from './store';
import {
  Figures,
  Label,
  LeftColumn,
  RightColumn,
  Row,
  SmallLabel,
  SmallValue,
  Stack,
  Stacks,
  Value,
} from './styles';

const LEFT: readonly [string, keyof GpuInformations][] = [
  ['performance.gpu', 'clock_speed'],
  ['performance.usage', 'utilization'],
  ['performance.temperature', 'temperature'],
  ['performance.wattage', 'wattage'],
];

const RIGHT: readonly (keyof GpuInformations)[] = [
  'memory_used',
  'memory_free',
  'memory_total',
  'fan_speed',
  'performance_state',
];

/** Only its title and an empty graph until the first answer or failure. */
export function GpuView() {
  const { t } = useTranslation();
  const tick = useViewClock();
  const gpu = usePerformance((s) => s.gpu);
  const history = usePerformance((s) => s.gpuHistory);
  return (
    <DetailView
      tick={tick}
      title={t('performance.gpu')}
      subtitle={shown(gpu?.name)}
      first={history}
      past={seriesForView('GPU')}
      maxValue={100}
    >
      {gpu && (
        <Figures>
          <LeftColumn>
            <Stacks>
              {LEFT.map(([label, field]) => (
                <Stack key={field}>
                  <SmallLabel>{t(label)}</SmallLabel>
                  <Value data-figure={field}>
                    <FigureText text={shown(gpu[field])} />
                  </Value>
                </Stack>
              ))}
            </Stacks>
            <Stack>
              <SmallLabel>{t('performance.driver_version')}</SmallLabel>
              <Value data-figure="driver_version">
                <FigureText text={shown(gpu.driver_version)} />
              </Value>
            </Stack>
          </LeftColumn>
          <RightColumn>
            {RIGHT.map((field) => (
              <Row key={field}>
                <Label>{t(`performance.${field}`)}</Label>
                <SmallValue data-figure={field}>
                  <FigureText text={shown(gpu[field])} />
                </SmallValue>
              </Row>
            ))}
          </RightColumn>
        </Figures>
      )}
      {gpu && <GpuProcessList card={gpu.name} />}
    </DetailView>
  );
}
