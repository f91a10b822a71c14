import { useEffect, useState, type RefObject } from 'react';

/** Rows drawn beyond each edge of the view, so a quick scroll does not show a gap. */
export const OVERSCAN = 8;

export interface RowRange {
  /** First row drawn. */
  start: number;
  /** One past the last row drawn. */
  end: number;
}

/**
 * The rows of a list of `count` rows, each `pitch` pixels high, that fall into a view of
 * `height` pixels scrolled down by `top`, with OVERSCAN rows more on each side. The header
 * above the rows is not subtracted: it only makes the range a few rows larger.
 */
export function visibleRange(top: number, height: number, pitch: number, count: number): RowRange {
  const safePitch = pitch > 0 ? pitch : 1;
  const first = Math.floor(Math.max(0, top) / safePitch) - OVERSCAN;
  const last = Math.ceil((Math.max(0, top) + Math.max(0, height)) / safePitch) + OVERSCAN;
  const start = Math.min(Math.max(0, first), count);
  return { start, end: Math.max(start, Math.min(count, last)) };
}

interface View {
  top: number;
  height: number;
}

/** The scroll offset and height of a scrolling element, followed as it scrolls or resizes. */
export function useScrollView(scroller: RefObject<HTMLElement | null>): View {
  const [view, setView] = useState<View>({ top: 0, height: window.innerHeight });
  useEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const update = () =>
      setView((v) =>
        v.top === el.scrollTop && v.height === el.clientHeight
          ? v
          : { top: el.scrollTop, height: el.clientHeight },
      );
    update();
    el.addEventListener('scroll', update, { passive: true });
    const resize = new ResizeObserver(update);
    resize.observe(el);
    return () => {
      el.removeEventListener('scroll', update);
      resize.disconnect();
    };
  }, [scroller]);
  return view;
}
