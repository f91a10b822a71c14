import { describe, expect, it } from 'vitest';
import { splitWords } from './words';

describe('splitWords', () => {
  it.each<[string, Array<[string, number, number, number]>]>([
    ['', []],
    [
      '  bash \t root ',
      [
        ['bash', 2, 6, -1],
        ['root', 9, 13, -1],
      ],
    ],
    [
      '"Web Content" x',
      [
        ['Web Content', 0, 13, 0],
        ['x', 14, 15, -1],
      ],
    ],
    ['name:"Web Content"', [['name:Web Content', 0, 18, 5]]],
    [
      'a"b c"d e',
      [
        ['ab cd', 0, 7, 1],
        ['e', 8, 9, -1],
      ],
    ],
    ['"open phrase', [['open phrase', 0, 12, 0]]], // a quote left open runs to the end
    ['"" x', [['x', 3, 4, -1]]], // empty quotes make no word
  ])('%j', (search, words) => {
    expect(splitWords(search).map((w) => [w.text, w.start, w.end, w.quotedFrom])).toEqual(words);
  });
});
