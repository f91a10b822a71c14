import { useTranslation } from 'react-i18next';
import { lightenColor } from '../../../shell/units';
import { KillBarArea, KillButton } from '../styles';
import { processName } from './processName';

interface Props {
  /** The selected process: the button names it ("Kill Process · firefox-esr (2044)"). */
  pid: string;
  name: string | null;
  headBackground: string;
  bodyBackground: string;
  body: string;
  /** The rows are the last ones of a lost connection: the button cannot be pressed. */
  disabled?: boolean;
  onKill: () => void;
}

/**
 * The bar with the kill button, fixed along the bottom of the window while a row is selected.
 * The button names the process it acts on; a long name is cut with an ellipsis (the whole text
 * shows on hover), the pid never is.
 */
export function KillBar({
  pid,
  name,
  headBackground,
  bodyBackground,
  body,
  disabled = false,
  onKill,
}: Props) {
  const { t } = useTranslation();
  const action = `${t('proc.kill_process')} · `;
  const target = name === null ? `(${pid})` : ` (${pid})`;
  return (
    <KillBarArea
      data-role="kill-bar"
      style={{ background: headBackground }}
      role="region"
      aria-label={t('proc.kill_bar.label')}
    >
      <KillButton
        data-role="kill-process"
        title={`${t('proc.kill_process')} · ${processName(name, pid)}`}
        $bg={bodyBackground}
        $fg={body}
        $hoverBg={lightenColor(bodyBackground, 0.01)}
        disabled={disabled}
        onClick={onKill}
      >
        <span>{action}</span>
        {name !== null && <span data-role="kill-name">{name}</span>}
        <span>{target}</span>
      </KillButton>
    </KillBarArea>
  );
}
