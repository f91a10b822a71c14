import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startBrowser, type BrowserEnv } from './browser';
import { fail } from './fakeNative';
import { configWith } from './configs';

let env: BrowserEnv;
beforeAll(async () => {
  env = await startBrowser();
});
afterAll(async () => {
  await env?.close();
});

const navButton = (page: Page, key: string) => page.locator(`nav [data-page="${key}"]`);
const shownPage = (page: Page) => page.locator('main').getAttribute('data-current-page');
const navLabels = (page: Page) =>
  page.locator('nav li button').evaluateAll((els) => els.map((e) => e.textContent?.trim()));
const colors = (page: Page, key: string) =>
  navButton(page, key).evaluate((e) => {
    const s = getComputedStyle(e);
    return { background: s.backgroundColor, color: s.color };
  });

describe('start-up language', () => {
  it('starts in German when the settings say "de"', async () => {
    const { page, native } = await env.open({
      handlers: { get_configs: () => configWith({ language: 'de' }) },
    });
    await expect
      .poll(() => navLabels(page))
      .toEqual(['Prozesse', 'Leistung', 'Sensoren', 'Festplatten']);
    expect(native.callsOf('get_configs')[0].args).toEqual({});
  });

  it('starts in English and logs the error when the settings read fails', async () => {
    const { page, consoleLines, foreignRequests } = await env.open({
      handlers: { get_configs: fail('No such file or directory (os error 2)') },
    });
    await expect
      .poll(() => navLabels(page))
      .toEqual(['Processes', 'Performance', 'Sensors', 'Disks']);
    expect(consoleLines).toContain(
      'error: Error fetching language configuration: No such file or directory (os error 2)',
    );
    expect(foreignRequests).toEqual([]);
  });

  it('keeps the left-to-right layout and the document language in Arabic', async () => {
    const { page } = await env.open({
      handlers: { get_configs: () => configWith({ language: 'ar' }) },
    });
    await expect
      .poll(() => navLabels(page))
      .toEqual(['العمليات', 'الأداء', 'المستشعرات', 'الأقراص']);
    expect(
      await page.evaluate(() => [document.documentElement.dir, document.documentElement.lang]),
    ).toEqual(['', 'en']);
    await page.screenshot({ path: 'test-results/shell-ar.png' });
  });

  it.each([
    ['missing', {}],
    ['empty', configWith({ language: '' })],
    ['without a table', configWith({ language: 'it' })],
  ])('starts in English when the language is %s', async (_name, answer) => {
    const { page } = await env.open({ handlers: { get_configs: () => answer } });
    await expect
      .poll(() => navLabels(page))
      .toEqual(['Processes', 'Performance', 'Sensors', 'Disks']);
  });
});

// Navbar colours of the settings file (the same as the page-side defaults) as Chromium reports them.
const BUTTONS_BG = 'rgb(243, 234, 232)'; // #f3eae8
const BUTTONS_FG = 'rgb(33, 40, 48)'; // #212830
const TRANSPARENT = 'rgba(0, 0, 0, 0)';

describe('navigation', () => {
  it('shows the processes page at start with its button in the current-page colours', async () => {
    const { page } = await env.open({ handlers: { get_configs: () => configWith() } });
    await expect.poll(() => shownPage(page)).toBe('Proc');
    await expect
      .poll(() => colors(page, 'Proc'))
      .toEqual({ background: BUTTONS_BG, color: BUTTONS_FG });
    for (const key of ['Performance', 'Sensors', 'Disks', 'Config']) {
      expect(await colors(page, key)).toEqual({ background: TRANSPARENT, color: BUTTONS_BG });
    }
    await navButton(page, 'Disks').click();
    expect(await shownPage(page)).toBe('Disks');
    await page.mouse.move(0, 300); // away from every button: no hover colours
    expect(await colors(page, 'Disks')).toEqual({ background: BUTTONS_BG, color: BUTTONS_FG });
    expect(await colors(page, 'Proc')).toEqual({ background: TRANSPARENT, color: BUTTONS_BG });
  });

  it('switches with Alt+0 to Alt+4 and ignores other keys', async () => {
    const { page } = await env.open({ handlers: { get_configs: () => configWith() } });
    await expect.poll(() => shownPage(page)).toBe('Proc');
    await page.keyboard.press('Alt+3');
    await expect.poll(() => shownPage(page)).toBe('Sensors');
    await page.keyboard.press('Alt+5');
    expect(await shownPage(page)).toBe('Sensors');
    await page.keyboard.press('1');
    expect(await shownPage(page)).toBe('Sensors');
    for (const [key, target] of [
      ['0', 'Config'],
      ['2', 'Performance'],
      ['4', 'Disks'],
      ['1', 'Proc'],
    ]) {
      await page.keyboard.press(`Alt+${key}`);
      expect(await shownPage(page)).toBe(target);
    }
  });

  it('takes a shortcut pressed the moment the frame shows', async () => {
    // The key comes in the first moment the frame is in the document, as when a person presses
    // it while the window appears: before any later task of the page has run.
    const { page } = await env.open({
      handlers: { get_configs: () => configWith() },
      initScript: `new MutationObserver((_, observer) => {
        if (!document.querySelector('main[data-current-page]')) return;
        observer.disconnect();
        window.dispatchEvent(new KeyboardEvent('keydown', { key: '3', altKey: true }));
      }).observe(document, { childList: true, subtree: true });`,
    });
    await expect.poll(() => shownPage(page)).toBe('Sensors');
  });

  it('opens the search box focused, keeps its text, and clears it on a page switch', async () => {
    const { page } = await env.open({ handlers: { get_configs: () => configWith() } });
    const box = page.locator('[data-role="search-box"]');
    const toggle = page.locator('[data-role="search-toggle"]');
    await toggle.click();
    await expect.poll(() => box.evaluate((e) => e === document.activeElement)).toBe(true);
    expect(await box.getAttribute('placeholder')).toBe('Search...');
    await page.keyboard.type('bash');
    await page.screenshot({ path: 'test-results/shell-search.png' });
    // The box shows `processSearch` itself (it is bound to the store), so its value is the stored text.
    expect(await box.inputValue()).toBe('bash');

    await page.keyboard.press('Alt+4');
    expect(await shownPage(page)).toBe('Disks');
    expect(await toggle.count()).toBe(0);
    await navButton(page, 'Proc').click();
    expect(await box.count()).toBe(0);

    // Open again: empty; the toggle closes it and clears the text too.
    await toggle.click();
    expect(await box.inputValue()).toBe('');
    await page.keyboard.type('sy');
    await toggle.click();
    expect(await box.count()).toBe(0);
    await toggle.click();
    expect(await box.inputValue()).toBe('');
  });
});

describe('settings holders', () => {
  it('keep the page-side defaults when the read fails', async () => {
    let reads = 0;
    const { page, consoleLines } = await env.open({
      handlers: {
        // The first read is the start language; the second is the navigation bar's holder.
        get_configs: () => {
          reads += 1;
          if (reads > 1) throw 'Permission denied (os error 13)';
          return configWith({ navbar_background_color: '#ff0000' });
        },
      },
    });
    await expect
      .poll(() => consoleLines)
      .toContain('error: Error fetching config: Permission denied (os error 13)');
    expect(await page.locator('nav').evaluate((e) => getComputedStyle(e).backgroundColor)).toBe(
      'rgb(34, 34, 34)',
    );
  });

  it('take the record of a successful read', async () => {
    const { page } = await env.open({
      handlers: { get_configs: () => configWith({ navbar_background_color: '#ff0000' }) },
    });
    await expect
      .poll(() => page.locator('nav').evaluate((e) => getComputedStyle(e).backgroundColor))
      .toBe('rgb(255, 0, 0)');
  });
});
