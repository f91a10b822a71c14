import { useState } from 'react';
import type { Connection } from '../contract';
import { usePolling } from './usePolling';

// How often the connection to another machine is looked at: its state changes within a second
// of a drop, and answering costs nothing (the window answers it without the host).
export const CONNECTION_POLL_MS = 1000;

// The error a native side without the command answers: a window of the local machine.
const NO_COMMAND = 'command get_connection not found';

// Only a record with a state can be shown; anything else is an answer to pass over.
function isConnection(answer: unknown): answer is Connection {
  return (
    answer !== null &&
    typeof answer === 'object' &&
    typeof (answer as { state?: unknown }).state === 'string'
  );
}

/**
 * The window's connection: asked once, and CONNECTION_POLL_MS after each answer while the window
 * shows another machine. The local machine's answer never changes, so it is not asked again; a
 * native side without the command counts as local. A failed or malformed answer keeps what is
 * shown and asks again at the next period: a passing fault must not freeze the banner.
 */
export function useConnection(): Connection | null {
  const [connection, setConnection] = useState<Connection | null>(null);
  // Asking stops for good at a local answer and when the native side has no such command.
  const [asking, setAsking] = useState(true);
  usePolling(
    'get_connection',
    CONNECTION_POLL_MS,
    (answer) => {
      if (!isConnection(answer)) return;
      // The same state again keeps the same object: the whole window re-renders otherwise,
      // every second, for nothing.
      setConnection((before) =>
        before !== null && JSON.stringify(before) === JSON.stringify(answer) ? before : answer,
      );
      if (answer.state === 'local') setAsking(false);
    },
    {
      schedule: 'after answer',
      stopped: !asking,
      // Nothing is logged: the banner is what tells of a connection's trouble.
      errorText: null,
      onError: (error) => {
        if (error === NO_COMMAND) setAsking(false);
      },
    },
  );
  return connection;
}
