import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  acceptedUpdateTime,
  chooserColor,
  fieldLabelKey,
  MAX_UPDATE_TIME,
  MIN_UPDATE_TIME,
  steppedUpdateTime,
} from './rules';
import { ColorInput, ColorRow, ColorText, TimeInput, TimeLabel, TimeRow, TimeUnit } from './styles';

interface FieldProps<T> {
  setting: string;
  value: T;
  onChange: (setting: string, value: T) => void;
}

/**
 * A refresh period in milliseconds. The field keeps exactly what the person types; while that is
 * not a whole number from 1000 to 2147483647 the field is marked and nothing is sent. Leaving a
 * marked field puts the stored period back. The up and down arrows step by 100.
 */
export function UpdateTimeField({ setting, value, onChange }: FieldProps<number>) {
  const { t } = useTranslation();
  // What the person typed, while editing; null shows the stored period.
  const [draft, setDraft] = useState<string | null>(null);
  const stored = typeof value === 'number' ? String(value) : '';
  const text = draft ?? stored;
  const marked = draft !== null && acceptedUpdateTime(draft) === null;

  const edit = (next: string) => {
    setDraft(next);
    const period = acceptedUpdateTime(next);
    if (period !== null && period !== value) onChange(setting, period);
  };

  return (
    <TimeLabel>
      {t(fieldLabelKey(setting))}
      <TimeRow>
        <TimeInput
          type="text"
          inputMode="numeric"
          role="spinbutton"
          aria-valuemin={MIN_UPDATE_TIME}
          aria-valuemax={MAX_UPDATE_TIME}
          aria-valuenow={typeof value === 'number' ? value : undefined}
          aria-invalid={marked}
          title={marked ? t('settings.update_time_range') : undefined}
          $marked={marked}
          data-setting={setting}
          value={text}
          onChange={(event) => edit(event.target.value)}
          onKeyDown={(event) => {
            if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
            event.preventDefault();
            edit(String(steppedUpdateTime(text, value, event.key === 'ArrowUp' ? 1 : -1)));
          }}
          onBlur={() => setDraft(null)}
        />
        <TimeUnit aria-hidden="true">ms</TimeUnit>
      </TimeRow>
    </TimeLabel>
  );
}

/** A colour: every change the chooser reports is sent, also while the user drags. */
export function ColorField({ setting, value, onChange }: FieldProps<string>) {
  const { t } = useTranslation();
  return (
    <ColorRow>
      <ColorText>{t(fieldLabelKey(setting))}</ColorText>
      <ColorInput
        type="color"
        data-setting={setting}
        value={chooserColor(value)}
        onChange={(event) => onChange(setting, event.target.value)}
      />
    </ColorRow>
  );
}
