import { useEffect, useState } from 'react';
import { callCommand } from './callCommand';
import type { Connection } from '../contract';

// How often the connection to another machine is looked at: its state changes within a second
// of a drop, and answering costs nothing (the window answers it without the host).
export const CONNECTION_POLL_MS = 1000;

/**
 * The window's connection: asked once, and every CONNECTION_POLL_MS after that while the window
 * shows another machine. The local machine's answer never changes, so it is not asked again; a
 * native side without the command counts as local.
 */
export function useConnection(): Connection | null {
  const [connection, setConnection] = useState<Connection | null>(null);
  useEffect(() => {
    let alive = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const ask = () => {
      callCommand('get_connection').then(
        (answer) => {
          if (!alive) return;
          // The same state again keeps the same object: the whole window re-renders otherwise,
          // every second, for nothing.
          setConnection((before) =>
            before !== null && JSON.stringify(before) === JSON.stringify(answer) ? before : answer,
          );
          if (answer.state !== 'local') timer = setTimeout(ask, CONNECTION_POLL_MS);
        },
        () => {
          // Not a remote window: nothing to show.
        },
      );
    };
    ask();
    return () => {
      alive = false;
      clearTimeout(timer);
    };
  }, []);
  return connection;
}
