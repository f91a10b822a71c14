// The unit tests' native side. It takes the place of the host message function that the program
// places on the page, keeps every message the page posts, and lets a test answer each one by
// hand, in any order, with any value (the page must cope with answers that break the contract).
//
//   let host: FakeHost;
//   beforeEach(() => (host = installFakeHost()));
//   renderHook(() => useSectionSettings('sensors'));
//   host.commands();                          // ['get_configs']
//   await host.answer(host.posted[0], record);
//   await host.fail(host.posted[0], 'Permission denied (os error 13)');
//
// Answers run inside React's act, so what they change in a hook or an element is drawn when the
// returned promise settles. The browser tests have their own fake native side (e2e/fakeNative.ts).
import { act } from '@testing-library/react';
import type { CommandName } from '../commands';

/** One message as the page posted it: the command, its two reply identifiers, the arguments. */
export type PostedMessage = { cmd: CommandName; callback: number; error: number } & Record<
  string,
  unknown
>;

export interface FakeHost {
  /** Every message posted since the host was installed, in order. */
  readonly posted: PostedMessage[];
  /** The command names of `posted`, in order. */
  commands(): CommandName[];
  /** The messages of command `cmd` in `posted`, in order ("signal_process": pid, signal). */
  messagesOf(cmd: CommandName): PostedMessage[];
  /** Answers `message` on its success function with `value`. */
  answer(message: PostedMessage, value: unknown): Promise<void>;
  /** Answers `message` on its failure function with the error `value`. */
  fail(message: PostedMessage, value: unknown): Promise<void>;
  /** The page-global reply function named "_" and `id`, as the native side finds it. */
  replyFunction(id: number): (value: unknown) => void;
  /** The names of the reply functions still on the page. */
  replyNames(): string[];
  /** Takes the host message function away, as on a page that runs outside the program. */
  remove(): void;
}

const pageGlobals = window as unknown as Record<string, unknown>;

/** Places a fresh fake host on the page, replacing any earlier one. */
export function installFakeHost(): FakeHost {
  const posted: PostedMessage[] = [];
  window.__quorvane_post = (message) => void posted.push(message as PostedMessage);

  const replyFunction = (id: number) => {
    const reply = pageGlobals[`_${id}`];
    if (typeof reply !== 'function') throw new Error(`no reply function _${id} on the page`);
    return reply as (value: unknown) => void;
  };
  const reply = async (id: number, value: unknown) => {
    await act(async () => replyFunction(id)(value));
  };

  return {
    posted,
    commands: () => posted.map((m) => m.cmd),
    messagesOf: (cmd) => posted.filter((m) => m.cmd === cmd),
    answer: (message, value) => reply(message.callback, value),
    fail: (message, value) => reply(message.error, value),
    replyFunction,
    replyNames: () => Object.getOwnPropertyNames(window).filter((n) => /^_\d+$/.test(n)),
    remove: () => {
      window.__quorvane_post = undefined;
    },
  };
}
