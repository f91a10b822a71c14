// Where the page asks the window for an app's icon.
import { describe, expect, it } from 'vitest';
import { iconUrl } from './AppIcon';

describe('iconUrl', () => {
  it.each<[string | null, number | undefined, string]>([
    ['org.gnome.TextEditor', undefined, 'quorvane://icon/org.gnome.TextEditor?size=24'],
    // A desktop file's icon may be anything: escaped, so it stays one path segment.
    ['my app/../x?y', 48, 'quorvane://icon/my%20app%2F..%2Fx%3Fy?size=48'],
    // No icon named: the generic program icon.
    [null, undefined, 'quorvane://icon/application-x-executable?size=24'],
  ])('%s', (name, size, url) => expect(iconUrl(name, size)).toBe(url));
});
