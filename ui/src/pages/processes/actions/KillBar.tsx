import { useTranslation } from 'react-i18next';
import { lightenColor } from '../../../shell/units';
import { KillBarArea, KillButton } from '../styles';

interface Props {
  headBackground: string;
  bodyBackground: string;
  body: string;
  onKill: () => void;
}

/** The bar with the kill button, fixed along the bottom of the window while a row is selected. */
export function KillBar({ headBackground, bodyBackground, body, onKill }: Props) {
  const { t } = useTranslation();
  return (
    <KillBarArea
      data-role="kill-bar"
      style={{ background: headBackground }}
      role="region"
      aria-label={t('proc.kill_bar.label')}
    >
      <KillButton
        data-role="kill-process"
        $bg={bodyBackground}
        $fg={body}
        $hoverBg={lightenColor(bodyBackground, 0.01)}
        onClick={onKill}
      >
        {t('proc.kill_process')}
      </KillButton>
    </KillBarArea>
  );
}
