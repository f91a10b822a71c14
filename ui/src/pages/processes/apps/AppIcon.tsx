import { useState } from 'react';

// The generic icon the window gives for a name its theme lacks; asked for by this name when the
// app's desktop file gives none.
const GENERIC_ICON = 'application-x-executable';

/** Where the window serves an icon of the desktop's theme, as a PNG of `size` pixels. */
export function iconUrl(name: string | null, size = 24): string {
  return `quorvane://icon/${encodeURIComponent(name ?? GENERIC_ICON)}?size=${size}`;
}

/**
 * An app's icon from the window's icon scheme. Where nothing answers (a page outside the window)
 * the image is dropped, leaving the room it takes so the names stay in line.
 */
export function AppIcon({ name }: { name: string | null }) {
  const [failed, setFailed] = useState(false);
  if (failed) return <span className="app-icon" aria-hidden="true" />;
  return (
    <img
      className="app-icon"
      src={iconUrl(name)}
      alt=""
      aria-hidden="true"
      draggable={false}
      onError={() => setFailed(true)}
    />
  );
}
