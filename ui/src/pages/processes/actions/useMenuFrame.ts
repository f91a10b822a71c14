import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { placeInView } from './actions';

/**
 * What every row menu does around its entries: it is placed inside the window (measured before
 * the first paint), the active entry takes the focus, and a press anywhere else closes it (a
 * right click elsewhere then opens the next one).
 */
export function useMenuFrame(
  x: number,
  y: number,
  above: number | undefined,
  onClose: (toTable: boolean) => void,
) {
  const box = useRef<HTMLDivElement>(null);
  const items = useRef<Array<HTMLButtonElement | null>>([]);
  const [active, setActive] = useState(0);
  const [place, setPlace] = useState({ left: x, top: y });

  useLayoutEffect(() => {
    const rect = box.current?.getBoundingClientRect();
    if (!rect) return;
    setPlace(
      placeInView(
        { x, y, above },
        { width: rect.width, height: rect.height },
        { width: window.innerWidth, height: window.innerHeight },
      ),
    );
  }, [x, y, above]);

  useEffect(() => items.current[active]?.focus(), [active]);

  useEffect(() => {
    const onPointerDown = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node)) onClose(false);
    };
    document.addEventListener('pointerdown', onPointerDown, true);
    return () => document.removeEventListener('pointerdown', onPointerDown, true);
  }, [onClose]);

  return { box, items, active, setActive, place };
}
