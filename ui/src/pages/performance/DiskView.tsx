import { useTranslation } from 'react-i18next';
import { DetailView } from './DetailView';
import { seriesForView } from './past/series';
import { bytesText, diskSpeedText } from './format';
import { usePerformance, useViewClock } from './store';
import {
  Figures,
  Heading,
  Label,
  LeftColumn,
  RightColumn,
  Row,
  SmallLabel,
  SmallValue,
  Value,
} from './styles';

/** One disk: read (primary) and write (secondary) speeds, its totals since boot. */
export function DiskView({ name }: { name: string }) {
  const { t } = useTranslation();
  const tick = useViewClock();
  const disk = usePerformance((s) => s.disks.get(name));
  if (!disk) return null;
  const perSecond = t('network.bytes_per_sec');
  return (
    <DetailView
      tick={tick}
      title={t('disk.title')}
      subtitle={name}
      first={disk.readHistory}
      second={disk.writeHistory}
      past={seriesForView(name)}
    >
      <Figures>
        <LeftColumn>
          <Heading>{t('disk.usage')}</Heading>
          <Row>
            <SmallLabel>{t('disk.read')}</SmallLabel>
            <Value data-figure="total_read">{bytesText(disk.total_read)}</Value>
          </Row>
          <Row>
            <SmallLabel>{t('disk.write')}</SmallLabel>
            <Value data-figure="total_write">{bytesText(disk.total_write)}</Value>
          </Row>
        </LeftColumn>
        <RightColumn>
          <Heading>{t('disk.speed')}</Heading>
          <Row>
            <Label>{t('disk.read')}</Label>
            <SmallValue data-figure="read_speed">
              {diskSpeedText(disk.readHistory, perSecond)}
            </SmallValue>
          </Row>
          <Row>
            <Label>{t('disk.write')}</Label>
            <SmallValue data-figure="write_speed">
              {diskSpeedText(disk.writeHistory, perSecond)}
            </SmallValue>
          </Row>
        </RightColumn>
      </Figures>
    </DetailView>
  );
}
