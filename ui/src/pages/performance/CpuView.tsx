import { useTranslation } from 'react-i18next';
import { DetailView } from './DetailView';
import { seriesForView } from './past/series';
import { FigureText } from './FigureText';
import { kilohertzAsGhz, shown, withSuffix } from './format';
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

export function CpuView() {
  const { t } = useTranslation();
  const tick = useViewClock();
  const cpu = usePerformance((s) => s.cpu);
  const history = usePerformance((s) => s.cpuHistory);
  const processes = usePerformance((s) => s.processes);
  return (
    <DetailView
      tick={tick}
      title={t('performance.cpu')}
      subtitle={shown(cpu.name)}
      first={history}
      past={seriesForView('CPU')}
      maxValue={100}
    >
      <Figures>
        <LeftColumn>
          <Stacks>
            <Stack>
              <SmallLabel>{t('performance.speed')}</SmallLabel>
              <Value data-figure="speed">
                <FigureText text={withSuffix(cpu.current_speed, 'GHz')} />
              </Value>
            </Stack>
            <Stack>
              <SmallLabel>{t('performance.usage')}</SmallLabel>
              <Value data-figure="usage">
                <FigureText text={withSuffix(cpu.usage, '%')} />
              </Value>
            </Stack>
            <Stack>
              <SmallLabel>{t('performance.temperature')}</SmallLabel>
              <Value data-figure="temperature">
                <FigureText text={shown(cpu.temperature)} />
              </Value>
            </Stack>
            <Stack $right>
              <SmallLabel>{t('performance.processes')}</SmallLabel>
              <Value data-figure="processes">{shown(processes)}</Value>
            </Stack>
          </Stacks>
          <Stack>
            <SmallLabel>{t('performance.uptime')}</SmallLabel>
            <Value data-figure="uptime">
              <FigureText text={shown(cpu.uptime)} />
            </Value>
          </Stack>
        </LeftColumn>
        <RightColumn>
          <Row>
            <Label>{t('performance.socket')}</Label>
            <SmallValue data-figure="socket">
              <FigureText text={shown(cpu.socket)} />
            </SmallValue>
          </Row>
          <Row>
            <Label>{t('performance.cores')}</Label>
            <SmallValue data-figure="cores">
              <FigureText text={shown(cpu.cores)} />
            </SmallValue>
          </Row>
          <Row>
            <Label>{t('performance.threads')}</Label>
            <SmallValue data-figure="threads">
              <FigureText text={shown(cpu.threads)} />
            </SmallValue>
          </Row>
          <Row>
            <Label>{t('performance.base_speed')}</Label>
            <SmallValue data-figure="base_speed">
              <FigureText text={kilohertzAsGhz(cpu.base_speed)} />
            </SmallValue>
          </Row>
          <Row>
            <Label>{t('performance.max_speed')}</Label>
            <SmallValue data-figure="max_speed">
              <FigureText text={kilohertzAsGhz(cpu.max_speed)} />
            </SmallValue>
          </Row>
          <Row>
            <Label>{t('performance.virtualization')}</Label>
            <SmallValue data-figure="virtualization">
              <FigureText text={shown(cpu.virtualization)} />
            </SmallValue>
          </Row>
        </RightColumn>
      </Figures>
    </DetailView>
  );
}
