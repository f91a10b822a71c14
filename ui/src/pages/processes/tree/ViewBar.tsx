import { useTranslation } from 'react-i18next';
import { ViewBarArea, ViewButton } from '../styles';

interface Props {
  tree: boolean;
  onTree: (tree: boolean) => void;
  onExpandAll: () => void;
  onCollapseAll: () => void;
  /** The colours of the table's header, for the chosen and hovered buttons. */
  background: string;
  foreground: string;
}

/** The switch between the list and the tree above the table, and in the tree its two buttons. */
export function ViewBar({
  tree,
  onTree,
  onExpandAll,
  onCollapseAll,
  background,
  foreground,
}: Props) {
  const { t } = useTranslation();
  const colors = { $bg: background, $fg: foreground };
  return (
    <ViewBarArea data-role="view-bar">
      <div role="group" aria-label={t('proc.view')} style={{ display: 'flex', gap: 2 }}>
        <ViewButton
          {...colors}
          type="button"
          data-view="list"
          $on={!tree}
          aria-pressed={!tree}
          onClick={() => onTree(false)}
        >
          {t('proc.view_list')}
        </ViewButton>
        <ViewButton
          {...colors}
          type="button"
          data-view="tree"
          $on={tree}
          aria-pressed={tree}
          onClick={() => onTree(true)}
        >
          {t('proc.view_tree')}
        </ViewButton>
      </div>
      {tree && (
        <>
          <ViewButton
            {...colors}
            type="button"
            data-role="expand-all"
            $on={false}
            onClick={onExpandAll}
          >
            {t('proc.expand_all')}
          </ViewButton>
          <ViewButton
            {...colors}
            type="button"
            data-role="collapse-all"
            $on={false}
            onClick={onCollapseAll}
          >
            {t('proc.collapse_all')}
          </ViewButton>
        </>
      )}
    </ViewBarArea>
  );
}
