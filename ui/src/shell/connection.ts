// Which machine the window shows, and how its connection stands: the `get_connection` answer.
// On the local machine `state` is "local" and every other field is null.
import type { TranslationKey } from '../i18n';

export type ConnectionState = 'local' | 'connecting' | 'connected' | 'lost' | 'failed';
export type ConnectionProblem =
  'unreachable' | 'auth' | 'host_key' | 'missing' | 'version' | 'lost';

export interface Connection {
  /** The host as the user named it on the command line (`[user@]host[:port]`), or null. */
  host: string | null;
  state: ConnectionState;
  /** Why the last try failed, or null. */
  problem: ConnectionProblem | null;
  /** The failure in ssh's or the far end's own words, shown as they are. */
  detail: string | null;
  /** The command that installs quorvane-call on the host, when it is missing there. */
  install_command: string | null;
  /** The version of the program serving on the host, once connected. */
  remote_version: string | null;
}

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
  missing: 'connection.missing',
  version: 'connection.version',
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
