import { useTranslation } from 'react-i18next';
import { COLUMN_FIELDS } from './cards';
import { toggleColumn } from './rules';
import { CheckItem, ColumnGrid } from './styles';

interface ColumnBoxesProps {
  columns: readonly string[];
  onChange: (columns: string[]) => void;
}

/** The eleven process-table columns as checkboxes in two columns; a box is ticked when shown. */
export function ColumnBoxes({ columns, onChange }: ColumnBoxesProps) {
  const { t } = useTranslation();
  return (
    <ColumnGrid>
      {COLUMN_FIELDS.map((fields, i) => (
        <div key={i}>
          {fields.map((field) => (
            <CheckItem key={field} data-column={field}>
              <input
                type="checkbox"
                checked={columns.includes(field)}
                onChange={() => onChange(toggleColumn(columns, field))}
              />
              <span className="box">
                <svg width="12px" height="10px" viewBox="0 0 12 10">
                  <polyline points="1.5 6 4.5 9 10.5 1" />
                </svg>
              </span>
              <span className="text">{t(`processes_config.table_value_${field}`)}</span>
            </CheckItem>
          ))}
        </div>
      ))}
    </ColumnGrid>
  );
}
