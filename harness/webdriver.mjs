// A small W3C WebDriver client over fetch: just the endpoints the tests, the tour and the benches
// use.
// https://www.w3.org/TR/webdriver2/ ; every answer is {value: ...}, errors carry value.error.
import { until } from './wait.mjs';

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

export class WebDriverError extends Error {
  constructor(method, path, value) {
    super(`${method} ${path}: ${value.error}: ${value.message}`);
    this.error = value.error;
  }
}

// No WebDriver call of the tests, the tour or the benches takes a minute; one that does has hung,
// and fails with its name instead of waiting for the HTTP client's five-minute limit.
const REQUEST_TIMEOUT_MS = Number(process.env.QV_WEBDRIVER_TIMEOUT_MS ?? 60000);

async function request(baseUrl, method, path, body) {
  let response;
  let answer;
  try {
    response = await fetch(baseUrl + path, {
      signal: AbortSignal.timeout(REQUEST_TIMEOUT_MS),
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    answer = await response.json();
  } catch (error) {
    if (error.name !== 'TimeoutError') throw error;
    throw new Error(`${method} ${path}: no answer from WebDriver within ${REQUEST_TIMEOUT_MS / 1000} s`);
  }
  if (!response.ok || (answer.value && answer.value.error)) {
    throw new WebDriverError(method, path, answer.value ?? {});
  }
  return answer.value;
}

// The driver is ready when GET /status says so (an error is a driver not listening yet).
export async function waitForDriver(baseUrl, timeoutMs = 10000) {
  const ready = () => request(baseUrl, 'GET', '/status').then((status) => status.ready, () => false);
  await until(`WebDriver at ${baseUrl} to start`, ready, { timeoutMs, intervalMs: 100 });
}

export class Session {
  constructor(baseUrl, id) {
    this.baseUrl = baseUrl;
    this.id = id;
  }

  // Opens a session; `capabilities` go under alwaysMatch.
  static async create(baseUrl, capabilities) {
    const value = await request(baseUrl, 'POST', '/session', {
      capabilities: { alwaysMatch: capabilities },
    });
    return new Session(baseUrl, value.sessionId);
  }

  call(method, path, body) {
    return request(this.baseUrl, method, `/session/${this.id}${path}`, body);
  }

  // Runs `script` (a function body) in the page and gives its return value.
  execute(script, args = []) {
    return this.call('POST', '/execute/sync', { script, args });
  }

  // Runs `script` with a callback as its last argument and gives the value passed to it.
  executeAsync(script, args = []) {
    return this.call('POST', '/execute/async', { script, args });
  }

  setTimeouts(timeouts) {
    return this.call('POST', '/timeouts', timeouts);
  }

  title() {
    return this.call('GET', '/title');
  }

  url() {
    return this.call('GET', '/url');
  }

  navigate(url) {
    return this.call('POST', '/url', { url });
  }

  // The element's reference, for click and sendKeys.
  async findElement(cssSelector) {
    const value = await this.call('POST', '/element', { using: 'css selector', value: cssSelector });
    return value[ELEMENT_KEY];
  }

  async findElements(cssSelector) {
    const value = await this.call('POST', '/elements', { using: 'css selector', value: cssSelector });
    return value.map((e) => e[ELEMENT_KEY]);
  }

  click(element) {
    return this.call('POST', `/element/${element}/click`, {});
  }

  sendKeys(element, text) {
    return this.call('POST', `/element/${element}/value`, { text });
  }

  // W3C actions: `sources` is the list of input sources with their steps (pointer moves and
  // buttons, keys); the pointer's state is released afterwards.
  async performActions(sources) {
    await this.call('POST', '/actions', { actions: sources });
    await this.call('DELETE', '/actions');
  }

  // Moves the mouse to (x, y) of the view and clicks there.
  clickAt(x, y) {
    return this.performActions([
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(x), y: Math.round(y) },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerUp', button: 0 },
        ],
      },
    ]);
  }

  // The whole view as PNG bytes.
  async screenshot() {
    return Buffer.from(await this.call('GET', '/screenshot'), 'base64');
  }

  closeWindow() {
    return this.call('DELETE', '/window');
  }

  delete() {
    return request(this.baseUrl, 'DELETE', `/session/${this.id}`);
  }
}
