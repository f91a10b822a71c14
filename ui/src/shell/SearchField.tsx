import { useId, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import styled from 'styled-components';
import { FOCUS_RING } from './focus';
import { NO_MARKS, usePageStore, type SearchMark } from './pageStore';

const PADDING = '2px 4px';

const Field = styled.div`
  position: relative;
  display: flex;
  flex: 0 1 15%;
  min-width: 48px;
  margin-left: 10px;
`;

const Box = styled.input<{ $background: string; $foreground: string }>`
  width: 100%;
  min-width: 0;
  padding: ${PADDING};
  border-radius: 2px;
  border: none;
  outline: none;
  color: ${(p) => p.$foreground};
  background: ${(p) => p.$background};

  &:focus-visible {
    outline: ${FOCUS_RING};
    outline-offset: 1px;
  }
`;

// A copy of the box's text laid out as the box lays it out, never seen itself: it places the
// marks under the words they stand for, and tells which word the pointer is over. The marks are
// lines without text drawn by the copy's words, so no second text lies over the box's.
const Mirror = styled.div`
  position: absolute;
  inset: 0;
  padding: ${PADDING};
  display: flex;
  align-items: center;
  overflow: hidden;
  white-space: pre;
  visibility: hidden;
  pointer-events: none;

  .mark {
    position: relative;
  }
  .mark::after {
    content: '';
    visibility: visible;
    position: absolute;
    left: 0;
    right: 0;
    bottom: -1px;
    border-bottom: 2px dotted #d32f2f;
  }
`;

function pieces(text: string, marks: readonly SearchMark[]) {
  const out: Array<{ text: string; mark: boolean }> = [];
  let at = 0;
  for (const m of marks) {
    if (m.start > at) out.push({ text: text.slice(at, m.start), mark: false });
    out.push({ text: text.slice(m.start, m.end), mark: true });
    at = m.end;
  }
  if (at < text.length) out.push({ text: text.slice(at), mark: false });
  return out;
}

interface Props {
  inputRef: RefObject<HTMLInputElement>;
  background: string;
  foreground: string;
  label: string;
  placeholder: string;
  /** The query words the box takes, shown on hover and read out as its description. */
  hint: string;
  onEscape: () => void;
}

/**
 * The process search box. Words the page leaves out of the filter (`processSearchMarks`) are
 * underlined; over one of them the box's tooltip gives the reason instead of the hint, and a
 * screen reader hears the reasons as the box's description.
 */
export function SearchField({
  inputRef,
  background,
  foreground,
  label,
  placeholder,
  hint,
  onEscape,
}: Props) {
  const value = usePageStore((s) => s.processSearch);
  const setValue = usePageStore((s) => s.setProcessSearch);
  const stored = usePageStore((s) => s.processSearchMarks);
  // Marks of an older text than the box's are not drawn (the page sets them after each change).
  const marks = stored.every((m) => value.slice(m.start, m.end) === m.word) ? stored : NO_MARKS;
  const [hovered, setHovered] = useState<number | null>(null);
  const mirror = useRef<HTMLDivElement>(null);
  const line = useRef<HTMLSpanElement>(null);
  const reasonsId = useId();

  // The copy takes the box's font and follows its horizontal scroll.
  const follow = () => {
    const box = inputRef.current;
    if (box && line.current) line.current.style.transform = `translateX(${-box.scrollLeft}px)`;
  };
  useLayoutEffect(() => {
    const box = inputRef.current;
    if (!box || !mirror.current) return;
    const from = getComputedStyle(box);
    const to = mirror.current.style;
    to.fontFamily = from.fontFamily;
    to.fontSize = from.fontSize;
    to.fontWeight = from.fontWeight;
    to.fontStyle = from.fontStyle;
    to.letterSpacing = from.letterSpacing;
  }, [inputRef]);
  useLayoutEffect(follow);

  const markAt = (x: number): number | null => {
    const spans = mirror.current?.querySelectorAll('.mark') ?? [];
    for (let i = 0; i < spans.length; i++) {
      const r = spans[i].getBoundingClientRect();
      if (x >= r.left && x <= r.right) return i;
    }
    return null;
  };
  const reason = hovered !== null ? marks.at(hovered)?.reason : undefined;

  return (
    <Field>
      <Box
        $background={background}
        $foreground={foreground}
        ref={inputRef}
        data-role="search-box"
        type="text"
        aria-label={label}
        aria-invalid={marks.length > 0 || undefined}
        aria-describedby={marks.length > 0 ? reasonsId : undefined}
        autoFocus
        onKeyDown={(e) => {
          if (e.key !== 'Escape') return;
          e.preventDefault();
          onEscape();
        }}
        placeholder={placeholder}
        title={reason ?? hint}
        value={value}
        onChange={(e) => setValue(e.target.value)}
        onScroll={follow}
        onSelect={follow}
        onMouseMove={(e) => setHovered(markAt(e.clientX))}
        onMouseLeave={() => setHovered(null)}
      />
      <Mirror ref={mirror} aria-hidden="true" data-role="search-marks">
        <span ref={line}>
          {pieces(value, marks).map((p, i) =>
            p.mark ? (
              <span key={i} className="mark">
                {p.text}
              </span>
            ) : (
              p.text
            ),
          )}
        </span>
      </Mirror>
      {marks.length > 0 && (
        <span id={reasonsId} hidden>
          {marks.map((m) => `${m.word}: ${m.reason}`).join('. ')}
        </span>
      )}
    </Field>
  );
}
