// The search text cut into words: blanks part them, double quotes hold a phrase together.
//
//   bash root               → bash | root
//   "Web Content" user:me   → Web Content | user:me
//   name:"Web Content"      → name:Web Content   (the quotes may start anywhere in a word)
//
// A quote left open runs to the end of the text, so a phrase being typed already counts.

export interface SearchWord {
  /** The word without its quotes. */
  text: string;
  /** Where the word stands in the search text, quotes included: [start, end). */
  start: number;
  end: number;
  /** Where in `text` the first quoted part begins, or -1 when nothing in it was quoted. */
  quotedFrom: number;
}

const isBlank = (c: string) => c === ' ' || c === '\t' || c === '\n' || c === '\r';

/** The words of a search text, in order; a pair of quotes with nothing between gives no word. */
export function splitWords(search: string): SearchWord[] {
  const words: SearchWord[] = [];
  const n = search.length;
  let i = 0;
  while (i < n) {
    while (i < n && isBlank(search[i])) i++;
    if (i >= n) break;
    const start = i;
    let text = '';
    let quotedFrom = -1;
    while (i < n && !isBlank(search[i])) {
      if (search[i] !== '"') {
        text += search[i++];
        continue;
      }
      if (quotedFrom < 0) quotedFrom = text.length;
      const close = search.indexOf('"', i + 1);
      const stop = close < 0 ? n : close;
      text += search.slice(i + 1, stop);
      i = close < 0 ? n : close + 1;
    }
    if (text !== '') words.push({ text, start, end: i, quotedFrom });
  }
  return words;
}
