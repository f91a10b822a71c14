import { useState, type CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';
import type { Disk } from '../../contract';
import { usePolling } from '../../shell/usePolling';
import { useSectionSettings } from '../../shell/useSectionSettings';
import { formatDecimalUnits } from '../../shell/units';
import { partitionItems, usedPercent } from './partition';
import {
  DiskBox,
  DiskName,
  DiskSize,
  Item,
  ItemRow,
  Loading,
  Page,
  PartitionBar,
  Partitions,
  UsageFill,
} from './styles';

/**
 * The disks page: a box per disk with a usage bar per partition, polled every `disks_update_time`
 * milliseconds. A failed poll empties the list, so the page shows "Loading..." until the next answer.
 */
export function DisksPage() {
  const { t } = useTranslation();
  const { config } = useSectionSettings('disks');
  const [disks, setDisks] = useState<readonly Disk[]>([]);

  usePolling(
    'get_disks',
    config.disks_update_time,
    (answer) => setDisks(Array.isArray(answer) ? answer : []),
    { onError: () => setDisks([]) },
  );

  const vars = {
    '--disks-background': config.disks_background_color,
    '--disks-boxes-background': config.disks_boxes_background_color,
    '--disks-name': config.disks_name_foreground_color,
    '--disks-size': config.disks_size_foreground_color,
    '--disks-partition-background': config.disks_partition_background_color,
    '--disks-partition-usage-background': config.disks_partition_usage_background_color,
    '--disks-partition-name': config.disks_partition_name_foreground_color,
    '--disks-partition-type': config.disks_partition_type_foreground_color,
    '--disks-partition-usage': config.disks_partition_usage_foreground_color,
  } as CSSProperties;

  return (
    <Page data-page-content="disks" style={vars}>
      {disks.length === 0 ? (
        // The same English text in every language.
        <Loading>Loading...</Loading>
      ) : (
        // Keyed by position: a box or bar stays the same element between answers, so a fill
        // grows only once.
        disks.map((disk, i) => (
          <DiskBox key={i} data-disk={disk.name}>
            <DiskName>{disk.name}</DiskName>
            <DiskSize>
              {/* Isolated, so an Arabic label keeps the size after it and the unit beside it. */}
              {`${t('disks.size')}: `}
              <bdi>{formatDecimalUnits(disk.size)}</bdi>
            </DiskSize>
            <Partitions>
              {(Array.isArray(disk.partitions) ? disk.partitions : []).map((partition, j) => {
                const percent = usedPercent(partition);
                return (
                  <PartitionBar key={j} data-partition={partition.name}>
                    {percent !== null && (
                      <UsageFill data-fill="" style={{ width: `${percent}%` }} />
                    )}
                    <ItemRow>
                      {partitionItems(partition).map(({ kind, text }) => (
                        <Item key={kind} $kind={kind} data-item={kind} title={text}>
                          {text}
                        </Item>
                      ))}
                    </ItemRow>
                  </PartitionBar>
                );
              })}
            </Partitions>
          </DiskBox>
        ))
      )}
    </Page>
  );
}
