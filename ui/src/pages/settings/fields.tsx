import { useTranslation } from 'react-i18next';
import { acceptedUpdateTime, chooserColor, fieldLabelKey, MIN_UPDATE_TIME } from './rules';
import { ColorInput, ColorRow, ColorText, TimeInput, TimeLabel } from './styles';

interface FieldProps<T> {
  setting: string;
  value: T;
  onChange: (setting: string, value: T) => void;
}

/**
 * A refresh period. Edits below 1000 (or empty, or not a whole number) are not taken: the field
 * keeps showing the stored value, so such an edit is undone at once.
 */
export function UpdateTimeField({ setting, value, onChange }: FieldProps<number>) {
  const { t } = useTranslation();
  return (
    <TimeLabel>
      {t(fieldLabelKey(setting))}
      <TimeInput
        type="number"
        min={MIN_UPDATE_TIME}
        step={100}
        data-setting={setting}
        value={typeof value === 'number' ? value : ''}
        onChange={(event) => {
          const period = acceptedUpdateTime(event.target.value);
          if (period !== null) onChange(setting, period);
        }}
      />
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
