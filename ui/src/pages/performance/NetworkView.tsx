import { useTranslation } from 'react-i18next';
import { DetailView } from './DetailView';
import { seriesForView } from './past/series';
import { bytesText, networkSpeedText } from './format';
import type { NetworkKind } from './network';
import { viewInterface } from './state';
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

/** The Wi-Fi or the Ethernet view: download (primary) and upload (secondary) of its interface. */
export function NetworkView({ kind }: { kind: NetworkKind }) {
  const { t } = useTranslation();
  const tick = useViewClock();
  const name = usePerformance((s) => viewInterface(s, kind));
  const net = usePerformance((s) => s[kind]);
  const perSecond = t('network.bytes_per_sec');
  return (
    <DetailView
      tick={tick}
      title={t('network.title')}
      subtitle={name}
      first={net.download}
      second={net.upload}
      past={seriesForView(kind === 'wifi' ? 'Wi-Fi' : 'Ethernet', name)}
    >
      <Figures>
        <LeftColumn>
          <Heading>{t('network.usage')}</Heading>
          <Row>
            <SmallLabel>{t('network.download')}</SmallLabel>
            <Value data-figure="total_download">
              {net.total_download === null ? '' : bytesText(net.total_download)}
            </Value>
          </Row>
          <Row>
            <SmallLabel>{t('network.upload')}</SmallLabel>
            <Value data-figure="total_upload">
              {net.total_upload === null ? '' : bytesText(net.total_upload)}
            </Value>
          </Row>
        </LeftColumn>
        <RightColumn>
          <Heading>{t('network.speed')}</Heading>
          <Row>
            <Label>{t('network.download')}</Label>
            <SmallValue data-figure="download">
              {networkSpeedText(net.download, perSecond)}
            </SmallValue>
          </Row>
          <Row>
            <Label>{t('network.upload')}</Label>
            <SmallValue data-figure="upload">{networkSpeedText(net.upload, perSecond)}</SmallValue>
          </Row>
        </RightColumn>
      </Figures>
    </DetailView>
  );
}
