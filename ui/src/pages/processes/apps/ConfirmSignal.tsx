import { useEffect, useId, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import styled from 'styled-components';
import { FOCUS_RING } from '../../../shell/focus';
import type { GroupSignal } from './groupSignals';

const Backdrop = styled.div`
  position: fixed;
  inset: 0;
  z-index: 5;
  display: flex;
  align-items: center;
  justify-content: center;
  background: rgba(0, 0, 0, 0.45);
`;

const Box = styled.div`
  max-width: min(440px, calc(100vw - 32px));
  padding: 18px 20px 14px;
  border: 1px solid #555;
  border-radius: 6px;
  background: var(--menu-bg);
  color: var(--menu-fg);
  box-shadow: 0 6px 20px rgba(0, 0, 0, 0.55);
  font-size: 14px;

  p {
    margin: 0 0 16px;
    overflow-wrap: anywhere;
  }
  .buttons {
    display: flex;
    flex-wrap: wrap;
    justify-content: flex-end;
    gap: 8px;
  }
  button {
    padding: 6px 14px;
    border: 1px solid #666;
    border-radius: 4px;
    background: transparent;
    color: inherit;
    font: inherit;
    cursor: pointer;
  }
  button:hover,
  button:focus {
    background: var(--menu-hover-bg);
    color: var(--menu-hover-fg);
  }
  button[data-role='confirm'] {
    border-color: #c0392b;
  }
  button:focus-visible {
    outline: ${FOCUS_RING};
    outline-offset: 1px;
  }
`;

interface Props {
  request: GroupSignal;
  onConfirm: () => void;
  onCancel: () => void;
}

/**
 * Asks before a signal goes to every process of an app: it names the app and how many processes
 * get it. Cancel has the focus, so Enter pressed by habit sends nothing; Escape cancels.
 */
export function ConfirmSignal({ request, onConfirm, onCancel }: Props) {
  const { t } = useTranslation();
  const textId = useId();
  const cancel = useRef<HTMLButtonElement>(null);
  useEffect(() => cancel.current?.focus(), []);
  const count = request.targets.length;
  const kill = request.signal === 'kill';
  return (
    <Backdrop
      onPointerDown={(event) => {
        if (event.target === event.currentTarget) onCancel();
      }}
    >
      <Box
        role="alertdialog"
        aria-modal="true"
        aria-describedby={textId}
        aria-label={t(kill ? 'proc.apps.kill_all' : 'proc.apps.end_all')}
        data-role="confirm-signal"
        onKeyDown={(event) => {
          // The page's keys (Escape, Delete, the arrows) stay out while it asks.
          event.stopPropagation();
          if (event.key === 'Escape') onCancel();
        }}
        onContextMenu={(event) => event.preventDefault()}
      >
        <p id={textId}>
          {t(kill ? 'proc.apps.confirm_kill' : 'proc.apps.confirm_end', {
            name: request.name,
            count,
          })}
        </p>
        <div className="buttons">
          <button ref={cancel} type="button" data-role="cancel" onClick={onCancel}>
            {t('proc.apps.cancel')}
          </button>
          <button type="button" data-role="confirm" onClick={onConfirm}>
            {t(kill ? 'proc.apps.confirm_kill_button' : 'proc.apps.confirm_end_button', {
              count,
            })}
          </button>
        </div>
      </Box>
    </Backdrop>
  );
}
