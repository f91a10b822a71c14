import { useTranslation } from 'react-i18next';
import { ViewBarArea, ViewButton } from '../styles';
import type { ViewMode } from './viewStore';

const VIEWS: ReadonlyArray<[ViewMode, 'proc.view_list' | 'proc.view_tree' | 'proc.view_apps']> = [
  ['list', 'proc.view_list'],
  ['tree', 'proc.view_tree'],
  ['apps', 'proc.view_apps'],
];

interface Props {
  mode: ViewMode;
  onMode: (mode: ViewMode) => void;
  onExpandAll: () => void;
  onCollapseAll: () => void;
  /** The colours of the table's header, for the chosen and hovered buttons. */
  background: string;
  foreground: string;
}

/**
 * The switch between the list, the tree and the apps above the table, and in the tree and the
 * apps their two buttons.
 */
export function ViewBar({
  mode,
  onMode,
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
        {VIEWS.map(([view, label]) => (
          <ViewButton
            key={view}
            {...colors}
            type="button"
            data-view={view}
            $on={mode === view}
            aria-pressed={mode === view}
            onClick={() => onMode(view)}
          >
            {t(label)}
          </ViewButton>
        ))}
      </div>
      {mode !== 'list' && (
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
