// A fake native side for browser tests. It speaks the program's message contract: the page calls
// `window.__quorvane_post(message)` with `{cmd, callback, error, ...args}`, and the answer is a
// call of `window["_" + callback](value)` or `window["_" + error](errorText)` in the page.
//
//   const native = await installFakeNative(page, {
//     handlers: { get_configs: () => ({ language: 'de' }), get_processes: () => rows },
//   });
//   await page.goto(url);
//   native.set('get_processes', () => otherRows);     // change an answer mid-test
//   native.set('get_configs', fail('no file'));        // answer with an error text
//   native.calls / native.callsOf('set_navbar_configs') // what the page sent, in order
//
// Handlers run in the test (Node) process. A handler gets the arguments object (every message key
// but cmd, callback and error) and returns the answer, or a promise of it; a handler that throws
// answers with an error: the thrown text, or the message of a thrown Error. A command without a
// handler answers "command NAME not found", as the program does.
//
// A `batch` message (several reads in one) is answered as the program answers it: each of its
// commands goes to its own handler and is recorded in `calls` like a lone message, and the answers
// come back together, in order, as `{ok}` or `{error}` entries. Holding `batch` holds whole
// batches; holding one of its commands does not.
import type { Page } from 'playwright-core';

export type Args = Record<string, unknown>;
export type Handler = (args: Args, call: SentCommand) => unknown;

export interface SentCommand {
  cmd: string;
  args: Args;
  /** Position in the order the page sent its commands, from 0. */
  index: number;
}

export interface FakeNativeOptions {
  handlers?: Record<string, Handler>;
}

export interface FakeNative {
  /** Every command the page sent, in order. */
  readonly calls: readonly SentCommand[];
  /** How many messages the page posted (a batch is one, its commands are `calls`). */
  messageCount(): number;
  /** The commands named `cmd` the page sent, in order. */
  callsOf(cmd: string): SentCommand[];
  /** Replaces (or adds) the handler of `cmd`. */
  set(cmd: string, handler: Handler): void;
  /**
   * Holds back the answers of `cmd` until `release` is called; `waitForHeld(cmd, n)` waits until n
   * are held. Used to answer in any order.
   */
  hold(cmd: string): void;
  waitForHeld(cmd: string, count: number, timeoutMs?: number): Promise<void>;
  /** Sends the held answers of `cmd` (all, in sending order or reversed) and stops holding. */
  release(cmd: string, order?: 'sent' | 'reverse'): Promise<void>;
  /** Waits until the page has sent `count` commands named `cmd`. */
  waitForCalls(cmd: string, count: number, timeoutMs?: number): Promise<SentCommand[]>;
}

/** A handler that fails with `text`. */
export function fail(text: string): Handler {
  return () => {
    throw text;
  };
}

const BINDING = '__quorvaneFakeNative';

// As long as the tests' polled expectations wait (vitest.e2e.config.ts): a page on a busy
// machine may take seconds to send its first commands.
const WAIT_MS = 10000;

interface Reply {
  id: number;
  value: unknown;
}

export async function installFakeNative(
  page: Page,
  options: FakeNativeOptions = {},
): Promise<FakeNative> {
  const handlers = new Map(Object.entries(options.handlers ?? {}));
  const calls: SentCommand[] = [];
  const held = new Map<string, Array<() => Promise<void>>>();

  async function deliver(reply: Reply): Promise<void> {
    await page
      .evaluate(({ id, value }) => {
        const fn = (window as unknown as Record<string, unknown>)[`_${id}`];
        if (typeof fn !== 'function') {
          console.warn(`Callback _${id} not found: the page was reloaded`);
          return;
        }
        (fn as (v: unknown) => void)(value);
      }, reply)
      .catch(() => {
        // The page was closed or navigated away while a command ran: the answer has nowhere to go.
      });
  }

  async function answer(call: SentCommand, okId: number, errorId: number): Promise<Reply> {
    const handler = handlers.get(call.cmd);
    if (!handler) return { id: errorId, value: `command ${call.cmd} not found` };
    try {
      const value = await handler(call.args, call);
      // JSON has no undefined: a handler that returns nothing answers null.
      return { id: okId, value: value === undefined ? null : value };
    } catch (e) {
      return { id: errorId, value: e instanceof Error ? e.message : e };
    }
  }

  // The entries of a batch, each recorded as a call; or the error text of a batch the program
  // would refuse whole.
  function batchCalls(args: Args): SentCommand[] | string {
    const refused = (detail: string) =>
      `invalid args \`commands\` for command \`batch\`: ${detail}`;
    if (!Array.isArray(args.commands)) return refused('not a sequence of commands');
    const entries: SentCommand[] = [];
    for (const entry of args.commands as unknown[]) {
      if (typeof entry !== 'object' || entry === null) return refused('not a command object');
      const { cmd, ...rest } = entry as Args;
      const entryArgs = Object.fromEntries(
        Object.entries(rest).filter(([key]) => key !== 'callback' && key !== 'error'),
      );
      const name = typeof cmd === 'string' ? cmd : '';
      if (name !== '' && !name.startsWith('get_')) {
        return refused(`command ${name} cannot be batched: only get_ commands can`);
      }
      entries.push({ cmd: name, args: entryArgs, index: calls.length + entries.length });
    }
    calls.push(...entries);
    return entries;
  }

  async function answerBatch(args: Args, okId: number, errorId: number): Promise<Reply> {
    const entries = batchCalls(args);
    if (typeof entries === 'string') return { id: errorId, value: entries };
    const replies = await Promise.all(entries.map((call) => answer(call, 1, 2)));
    return {
      id: okId,
      value: replies.map((r) => (r.id === 1 ? { ok: r.value } : { error: r.value })),
    };
  }

  let messages = 0;
  await page.exposeBinding(BINDING, (_source, text: string) => {
    messages++;
    const message = JSON.parse(text) as Args & { cmd: string; callback: number; error: number };
    const { cmd, callback, error, ...args } = message;
    if (cmd === 'batch' && !handlers.has('batch')) {
      const send = async () => deliver(await answerBatch(args, callback, error));
      const queue = held.get(cmd);
      if (queue) queue.push(send);
      else void send();
      return;
    }
    const call: SentCommand = { cmd, args, index: calls.length };
    calls.push(call);
    const send = async () => deliver(await answer(call, callback, error));
    const queue = held.get(cmd);
    if (queue) queue.push(send);
    else void send();
  });

  // The page's host message function: posts the message as JSON text, returns nothing.
  await page.addInitScript((binding: string) => {
    Object.defineProperty(window, '__quorvane_post', {
      value: (message: unknown) => {
        void (window as unknown as Record<string, (t: string) => Promise<void>>)[binding](
          JSON.stringify(message),
        );
      },
      writable: false,
      configurable: false,
    });
  }, BINDING);

  async function poll(check: () => boolean, what: string, timeoutMs: number): Promise<void> {
    const deadline = Date.now() + timeoutMs;
    while (!check()) {
      if (Date.now() > deadline) throw new Error(`fake native side: timed out waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 20));
    }
  }

  return {
    calls,
    messageCount: () => messages,
    callsOf: (cmd) => calls.filter((c) => c.cmd === cmd),
    set: (cmd, handler) => void handlers.set(cmd, handler),
    hold: (cmd) => void (held.has(cmd) || held.set(cmd, [])),
    waitForHeld: (cmd, count, timeoutMs = WAIT_MS) =>
      poll(() => (held.get(cmd)?.length ?? 0) >= count, `${count} held ${cmd}`, timeoutMs),
    async release(cmd, order = 'sent') {
      const queue = held.get(cmd) ?? [];
      held.delete(cmd);
      if (order === 'reverse') queue.reverse();
      for (const send of queue) await send();
    },
    async waitForCalls(cmd, count, timeoutMs = WAIT_MS) {
      await poll(
        () => calls.filter((c) => c.cmd === cmd).length >= count,
        `${count} ${cmd}`,
        timeoutMs,
      );
      return calls.filter((c) => c.cmd === cmd);
    },
  };
}
