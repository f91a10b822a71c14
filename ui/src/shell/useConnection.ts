import { useState } from 'react';
import type { Connection } from '../contract';
import { usePolling } from './usePolling';

// How often the connection to another machine is looked at: its state changes within a second
// of a drop, and answering costs nothing (the window answers it without the host).
export const CONNECTION_POLL_MS = 1000;

/**
 * The window's connection: asked once, and CONNECTION_POLL_MS after each answer while the window
 * shows another machine. The local machine's answer never changes, so it is not asked again; a
 * native side without the command counts as local.
 */
export function useConnection(): Connection | null {
  const [connection, setConnection] = useState<Connection | null>(null);
  // Asking stops for good at a local answer (or no answer at all) and at a failure.
  const [asking, setAsking] = useState(true);
  usePolling(
    'get_connection',
    CONNECTION_POLL_MS,
    (answer) => {
      // The same state again keeps the same object: the whole window re-renders otherwise,
      // every second, for nothing.
      setConnection((before) =>
        before !== null && JSON.stringify(before) === JSON.stringify(answer) ? before : answer,
      );
      if (answer == null || answer.state === 'local') setAsking(false);
    },
    {
      schedule: 'after answer',
      stopped: !asking,
      // Not a remote window: nothing to show.
      errorText: null,
      onError: () => setAsking(false),
    },
  );
  return connection;
}
