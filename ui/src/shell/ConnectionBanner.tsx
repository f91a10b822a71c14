import { useLayoutEffect, useRef } from 'react';
import styled from 'styled-components';
import { useTranslation } from 'react-i18next';
import type { ConnectionNote } from './connection';
import type { Connection } from '../contract';

const Banner = styled.div<{ $alert: boolean }>`
  position: fixed;
  top: 30px;
  left: 0;
  right: 0;
  z-index: 999;
  padding: 6px 12px;
  font-size: 13px;
  line-height: 1.4;
  color: #fff;
  background: ${(p) => (p.$alert ? '#9b2c2c' : '#2c5282')};
  box-shadow: 0 2px 6px rgb(0 0 0 / 30%);
  overflow-wrap: anywhere;
`;

const Host = styled.strong`
  unicode-bidi: isolate;
`;

const Words = styled.div`
  opacity: 0.9;
  font-size: 12px;
  unicode-bidi: plaintext;
`;

const Install = styled.code`
  display: inline-block;
  margin-top: 2px;
  padding: 1px 6px;
  border-radius: 3px;
  background: rgb(0 0 0 / 35%);
  font-family: monospace;
  direction: ltr;
  user-select: all;
`;

/**
 * The connection's state above the page, when the window shows another machine. Its height goes
 * to `onHeight` as it changes (0 once it is gone), so the page can make room for it.
 */
export function ConnectionBanner({
  connection,
  note,
  onHeight,
}: {
  connection: Connection;
  note: ConnectionNote;
  onHeight: (height: number) => void;
}) {
  const { t } = useTranslation();
  const box = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const report = () => onHeight(element.offsetHeight);
    report();
    const observer = new ResizeObserver(report);
    observer.observe(element);
    return () => {
      observer.disconnect();
      onHeight(0);
    };
  }, [onHeight]);
  return (
    <Banner
      ref={box}
      role={note.alert ? 'alert' : 'status'}
      $alert={note.alert}
      data-connection={connection.state}
      data-problem={connection.problem ?? ''}
    >
      <div>
        <Host>{connection.host}</Host>: {t(note.text)}
        {connection.state === 'lost' || connection.state === 'failed'
          ? ` ${t('connection.retrying')}`
          : ''}
      </div>
      {connection.detail ? <Words data-detail>{connection.detail}</Words> : null}
      {connection.install_command ? (
        <Words>
          {t('connection.install')} <Install>{connection.install_command}</Install>
        </Words>
      ) : null}
    </Banner>
  );
}
