import { Fragment } from 'react';
import { useTranslation } from 'react-i18next';
import { useSectionSettings } from '../../shell/useSectionSettings';
import type { CardSpec } from './cards';
import { ColumnBoxes } from './ColumnBoxes';
import { ColorField, UpdateTimeField } from './fields';
import { Card, CardTitle, ColumnsHeading, Rule, SubHeading } from './styles';

type LooseUpdate = (key: string, value: unknown) => void;

/**
 * One card: its own settings holder, which reads `get_configs` when the card is created and
 * sends the whole record with the section's write command on every accepted change.
 */
export function SettingsCard({ spec }: { spec: CardSpec }) {
  const { t } = useTranslation();
  const holder = useSectionSettings(spec.section);
  const config = holder.config as unknown as Record<string, unknown>;
  const update = holder.updateConfig as unknown as LooseUpdate;
  const columns = Array.isArray(config.processes_table_values)
    ? (config.processes_table_values as string[])
    : [];

  return (
    <Card data-card={spec.section}>
      <CardTitle>{t(spec.title)}</CardTitle>
      <Rule />
      {spec.entries.map((entry, i) => {
        switch (entry.kind) {
          case 'time':
            return (
              <UpdateTimeField
                key={i}
                setting={entry.setting}
                value={config[entry.setting] as number}
                onChange={update}
              />
            );
          case 'color':
            return (
              <ColorField
                key={i}
                setting={entry.setting}
                value={config[entry.setting] as string}
                onChange={update}
              />
            );
          case 'subheading':
            return entry.rule ? (
              <Fragment key={i}>
                <SubHeading>{t(entry.text)}</SubHeading>
                <Rule />
              </Fragment>
            ) : (
              <ColumnsHeading key={i}>{t(entry.text)}</ColumnsHeading>
            );
          case 'columns':
            // What updateTableValues does: the list becomes `processes_table_values` and is sent.
            return (
              <ColumnBoxes
                key={i}
                columns={columns}
                onChange={(list) => update('processes_table_values', list)}
              />
            );
        }
      })}
    </Card>
  );
}
