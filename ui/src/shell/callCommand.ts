// The one way the page talks to the native side.
//
// The native side places `window.__quorvane_post` on the page before any script runs; it takes a
// message object and posts it as JSON text. The message carries the command name, two reply
// identifiers and the command's arguments at the same level:
//   { cmd: "get_configs", callback: 1234, error: 5678, ...args }
// The native side answers exactly once by calling `window["_" + callback](result)` or
// `window["_" + error](errorText)`.

import type {
  ArgsCommand,
  CommandAnswer,
  CommandArgs,
  CommandName,
  NoArgsCommand,
  SettingsWriteName,
  SettingsWrites,
} from './commands';

declare global {
  interface Window {
    __quorvane_post?: (message: Record<string, unknown>) => void;
  }
}

/** The error value of a failed command: the native side's error text (a JSON string). */
export type CommandError = unknown;

const RESERVED = ['cmd', 'callback', 'error'] as const;

function replyName(id: number): string {
  return `_${id}`;
}

// Two fresh unsigned 32-bit identifiers from the platform's cryptographic random source. A draw
// that repeats itself or collides with a call still waiting for its answer is drawn again, so no
// call can ever take over another call's reply function.
function drawIdentifiers(): [number, number] {
  const ids = new Uint32Array(2);
  for (;;) {
    crypto.getRandomValues(ids);
    const [ok, fail] = [ids[0], ids[1]];
    if (ok !== fail && !(replyName(ok) in window) && !(replyName(fail) in window)) {
      return [ok, fail];
    }
  }
}

function removeGlobal(name: string): void {
  delete (window as unknown as Record<string, unknown>)[name];
}

// A read-only property that can still be deleted: the native side can call it but page code
// cannot overwrite it by accident.
function defineReply(name: string, run: (value: unknown) => void): void {
  Object.defineProperty(window, name, {
    value: run,
    writable: false,
    configurable: true,
    enumerable: false,
  });
}

/**
 * Sends command `cmd` with `args` (for the commands that take arguments) to the native side.
 *
 * Resolves with the command's JSON answer, or rejects with the error value the native side
 * returned (an error text). There is no time-out: an unanswered command stays pending. The
 * types of both come from the command table in commands.ts.
 */
export function callCommand<K extends NoArgsCommand>(cmd: K): Promise<CommandAnswer<K>>;
// The settings writes apart, so that code generic over the section type-checks its `configs`.
export function callCommand<K extends SettingsWriteName>(
  cmd: K,
  args: { configs: SettingsWrites[K] },
): Promise<CommandAnswer<K>>;
export function callCommand<K extends ArgsCommand>(
  cmd: K,
  args: CommandArgs<K>,
): Promise<CommandAnswer<K>>;
export function callCommand(cmd: CommandName, args: object = {}): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const [ok, fail] = drawIdentifiers();
    const okName = replyName(ok);
    const failName = replyName(fail);
    // Guards against a reply function kept by reference and called twice or after its twin:
    // exactly one of the two handlers runs, once.
    let settled = false;

    defineReply(okName, (value: unknown) => {
      removeGlobal(okName);
      if (settled) return;
      settled = true;
      resolve(value);
      removeGlobal(failName);
    });
    defineReply(failName, (value: unknown) => {
      removeGlobal(failName);
      if (settled) return;
      settled = true;
      reject(value);
      removeGlobal(okName);
    });

    // Arguments sit beside the three message keys; an argument may not replace one of them.
    const message: Record<string, unknown> = { cmd, callback: ok, error: fail };
    for (const [key, value] of Object.entries(args)) {
      if (!(RESERVED as readonly string[]).includes(key)) message[key] = value;
    }

    const post = window.__quorvane_post;
    try {
      if (typeof post !== 'function') throw new Error('the host message function is missing');
      post(message);
    } catch (e) {
      removeGlobal(okName);
      removeGlobal(failName);
      settled = true;
      reject(e instanceof Error ? e.message : e);
    }
  });
}
