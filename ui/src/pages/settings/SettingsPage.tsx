import { useState } from 'react';
import { callCommand } from '../../shell/callCommand';
import { useSectionSettings } from '../../shell/useSectionSettings';
import { changeLanguage } from '../../i18n';
import { CARDS, LANGUAGES } from './cards';
import { SettingsCard } from './SettingsCard';
import {
  CardGrid,
  LanguageArea,
  LanguageLabel,
  LanguageSelect,
  Page,
  ResetButton,
  TopRow,
} from './styles';

/**
 * The settings page: the reset button, the language selector and one card per settings section.
 * Every change is sent at once; there is no save button.
 */
export function SettingsPage() {
  const language = useSectionSettings('language');
  // Bumped by a successful reset: every card is created anew and reads the settings again.
  const [generation, setGeneration] = useState(0);

  const reset = () => {
    callCommand('set_default_config').then(
      () => setGeneration((g) => g + 1),
      (error: unknown) => console.error('Error while loading the default settings:', error),
    );
  };

  const chooseLanguage = (code: string) => {
    // The whole page switches first; storing the choice follows.
    void changeLanguage(code);
    language.updateConfig('language', code);
  };

  return (
    <Page data-page-content="settings">
      <TopRow>
        <ResetButton type="button" data-reset="" onClick={reset}>
          Load Default Config
        </ResetButton>
        <LanguageArea>
          <LanguageLabel htmlFor="language-select">Lang:</LanguageLabel>
          <LanguageSelect
            id="language-select"
            value={language.config.language}
            onChange={(event) => chooseLanguage(event.target.value)}
          >
            {LANGUAGES.map(([code, name]) => (
              <option key={code} value={code}>
                {name}
              </option>
            ))}
          </LanguageSelect>
        </LanguageArea>
      </TopRow>
      <CardGrid>
        {CARDS.map((spec) => (
          <SettingsCard key={`${spec.section}-${generation}`} spec={spec} />
        ))}
      </CardGrid>
    </Page>
  );
}
