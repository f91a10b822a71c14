// What the window says about its connection to the machine it shows (the `get_connection`
// answer, whose record is in the contract).
import type { Connection, ConnectionProblem } from '../contract';
import type { TranslationKey } from '../i18n';

/** What the window shows about the connection: nothing, or a note and whether figures are stale. */
export interface ConnectionNote {
  /** The sentence to show. */
  text: TranslationKey;
  /** The figures on screen are the last ones received: they are drawn greyed. */
  stale: boolean;
  /** An error the user must act on, rather than a passing state. */
  alert: boolean;
}

const PROBLEM_TEXT: Record<ConnectionProblem, TranslationKey> = {
  unreachable: 'connection.unreachable',
  auth: 'connection.auth',
  host_key: 'connection.host_key',
  host_key_changed: 'connection.host_key_changed',
  missing: 'connection.missing',
  version: 'connection.version',
  timeout: 'connection.timeout',
  lost: 'connection.lost',
};

/** The note for a connection, or null when there is nothing to say (local, or connected). */
export function connectionNote(connection: Connection | null): ConnectionNote | null {
  if (!connection) return null;
  switch (connection.state) {
    case 'local':
    case 'connected':
      return null;
    case 'connecting':
      return { text: 'connection.connecting', stale: false, alert: false };
    case 'lost':
      return { text: 'connection.lost', stale: true, alert: true };
    case 'failed':
      return {
        text: connection.problem ? PROBLEM_TEXT[connection.problem] : 'connection.unreachable',
        stale: true,
        alert: true,
      };
  }
}
