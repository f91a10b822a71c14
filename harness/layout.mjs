// A WebDriver script that looks for text a person cannot read on the page as it is laid out now:
//   - a box whose content is wider than the box (its scroll width exceeds its client width), or,
//     when it clips, taller than the box: text that runs out of its box into the next one, or is
//     cut off. A box that scrolls on purpose (overflow auto or scroll) is left alone, and so is a
//     box that cuts its text with an ellipsis and shows the whole text on hover (a title on it or
//     on an element around it).
//   - two pieces of text, icons or fields drawn over each other (a menu or dialog open over the
//     page may cover it; texts inside it may not cover each other).
// It answers a list of faults, each a short description naming the element and its text; an
// empty list when every text can be read. Hidden elements (display none) are not looked at.
//
//   const faults = await app.execute(LAYOUT_FAULTS);
export const LAYOUT_FAULTS = `
  const root = document.getElementById('root');
  const faults = [];
  const name = (el) => {
    const data = [...el.attributes].filter((a) => a.name.startsWith('data-'))
      .map((a) => '[' + a.name + (a.value ? '="' + a.value + '"' : '') + ']').join('');
    const text = (el.textContent || el.getAttribute('placeholder') || '').trim().replace(/\\s+/g, ' ');
    return el.tagName.toLowerCase() + data + ' "' + (text.length > 40 ? text.slice(0, 40) + '…' : text) + '"';
  };
  const shown = (el) => el.getClientRects().length > 0;
  const hasOwnText = (el) => [...el.childNodes].some((n) => n.nodeType === 3 && n.data.trim());

  // Boxes whose text does not fit.
  for (const el of root.querySelectorAll('*')) {
    if (el.closest('svg') || !shown(el) || !el.textContent.trim()) continue;
    const style = getComputedStyle(el);
    if (style.display === 'inline' || style.display === 'contents' || style.visibility === 'hidden') continue;
    const clipsX = style.overflowX !== 'visible';
    const scrollsX = /(auto|scroll)/.test(style.overflowX);
    const scrollsY = /(auto|scroll)/.test(style.overflowY);
    const ellipsis = style.textOverflow === 'ellipsis' && clipsX && !!el.closest('[title]');
    if (!scrollsX && !ellipsis && el.scrollWidth > el.clientWidth + 1) {
      faults.push('too wide (' + el.scrollWidth + ' > ' + el.clientWidth + ' px): ' + name(el));
    }
    if (style.overflowY !== 'visible' && !scrollsY && hasOwnText(el) && el.scrollHeight > el.clientHeight + 1) {
      faults.push('cut at the bottom (' + el.scrollHeight + ' > ' + el.clientHeight + ' px): ' + name(el));
    }
  }

  // What is drawn: every line of text, every icon, every field; each clipped by the boxes around
  // it that hide their overflow without scrolling.
  const clip = (el, rect) => {
    let r = { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom };
    for (let a = el.parentElement; a && a !== root; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (s.overflowX === 'visible' && s.overflowY === 'visible') continue;
      if (/(auto|scroll)/.test(s.overflowX + s.overflowY)) continue;
      const b = a.getBoundingClientRect();
      r = { left: Math.max(r.left, b.left), top: Math.max(r.top, b.top),
            right: Math.min(r.right, b.right), bottom: Math.min(r.bottom, b.bottom) };
    }
    return r.right - r.left > 0.5 && r.bottom - r.top > 0.5 ? r : null;
  };
  const drawn = [];
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const el = n.parentElement;
    if (!n.data.trim() || !el || el.closest('svg, select, option, canvas') || !shown(el)) continue;
    if (getComputedStyle(el).visibility === 'hidden') continue;
    const range = document.createRange();
    range.selectNodeContents(n);
    for (const line of range.getClientRects()) {
      const r = clip(el, line);
      if (r) drawn.push({ el, r });
    }
  }
  for (const el of root.querySelectorAll('svg, input, select')) {
    if (el.parentElement.closest('svg') || !shown(el)) continue;
    const s = getComputedStyle(el);
    if (s.visibility === 'hidden' || (el.type === 'checkbox' && s.display === 'none')) continue;
    const r = clip(el, el.getBoundingClientRect());
    if (r) drawn.push({ el, r });
  }
  const overlayOf = (el) => el.closest('[role="menu"], [role="dialog"]');
  drawn.sort((a, b) => a.r.top - b.r.top);
  const reported = new Set();
  for (let i = 0; i < drawn.length; i++) {
    const a = drawn[i];
    for (let j = i + 1; j < drawn.length && drawn[j].r.top < a.r.bottom - 1; j++) {
      const b = drawn[j];
      if (a.el === b.el || a.el.contains(b.el) || b.el.contains(a.el)) continue;
      // A menu or a panel opened over the page covers it on purpose; texts inside one still count.
      if (overlayOf(a.el) !== overlayOf(b.el)) continue;
      const w = Math.min(a.r.right, b.r.right) - Math.max(a.r.left, b.r.left);
      const h = Math.min(a.r.bottom, b.r.bottom) - Math.max(a.r.top, b.r.top);
      if (w <= 1 || h <= 1) continue;
      const text = 'drawn over each other: ' + name(a.el) + ' and ' + name(b.el);
      if (!reported.has(text)) faults.push(text);
      reported.add(text);
    }
  }
  return faults;`;
