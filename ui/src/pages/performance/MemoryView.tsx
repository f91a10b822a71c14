import { useTranslation } from 'react-i18next';
import { FaExchangeAlt, FaMemory } from 'react-icons/fa';
import { toDecimalUnits } from '../../shell/units';
import { DetailView } from './DetailView';
import { seriesForView } from './past/series';
import { bytesText } from './format';
import { memoryTop } from './memory';
import type { Memory } from '../../contract';
import { usePerformance, useViewClock } from './store';
import {
  Figures,
  Heading,
  Label,
  LeftColumn,
  RightColumn,
  Row,
  SmallValue,
  Value,
  View,
} from './styles';

const RAM_FIELDS = [
  'total',
  'free',
  'available',
  'cached',
  'active',
] as const satisfies readonly (keyof Memory)[];

/** Drawn once the first memory record has arrived; an empty view until then. */
export function MemoryView() {
  const { t } = useTranslation();
  const tick = useViewClock();
  const memory = usePerformance((s) => s.memory);
  const history = usePerformance((s) => s.memoryHistory);
  if (!memory) return <View />;
  const total = toDecimalUnits(memory.total);
  const top = memoryTop(total);
  return (
    <DetailView
      tick={tick}
      title={t('performance.memory')}
      subtitle={`${top} ${total.unit}`}
      first={history}
      past={seriesForView('Memory')}
      maxValue={top}
    >
      <Figures>
        <LeftColumn>
          <Heading>
            {t('performance.ram')}
            <FaMemory aria-hidden />
          </Heading>
          {RAM_FIELDS.map((field) => (
            <Row key={field}>
              <Label>{`${t(`performance.${field}`)} `}</Label>
              <Value data-figure={field}>{bytesText(memory[field])}</Value>
            </Row>
          ))}
        </LeftColumn>
        <RightColumn>
          <Heading>
            {t('performance.swap')}
            <FaExchangeAlt aria-hidden />
          </Heading>
          <Row>
            <Label>{t('performance.total')}</Label>
            <SmallValue data-figure="swap_total">{bytesText(memory.swap_total)}</SmallValue>
          </Row>
          <Row>
            <Label>{t('performance.swap_cache')}</Label>
            <SmallValue data-figure="swap_cache">{bytesText(memory.swap_cache)}</SmallValue>
          </Row>
        </RightColumn>
      </Figures>
    </DetailView>
  );
}
