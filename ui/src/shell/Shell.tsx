import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ComponentType,
  type CSSProperties,
} from 'react';
import styled from 'styled-components';
import { ConnectionBanner } from './ConnectionBanner';
import { connectionNote } from './connection';
import { Navbar } from './Navbar';
import { useConnection } from './useConnection';
import { isFindShortcut, START_PAGE, shortcutTarget, type PageKey } from './pages';
import { usePageStore } from './pageStore';
import { useWindowHidden } from './windowSight';

const Frame = styled.div`
  width: 100%;
  height: 100%;
  display: flex;
  flex-direction: column;
  align-items: center;
  overflow: hidden;
`;

// Figures from another machine whose connection is down stay on screen, greyed: the last ones
// received, not live ones.
const Content = styled.main<{ $stale: boolean; $banner: number }>`
  width: 100%;
  height: 100%;
  padding-top: ${(p) => 30 + p.$banner}px;
  ${(p) => (p.$stale ? 'filter: grayscale(1); opacity: 0.5;' : '')}
`;

const ProcessesContainer = styled.div`
  width: 100%;
  height: 100%;
  overflow: hidden;
`;

/** The page component shown for each destination. */
export type PageTable = Readonly<Record<PageKey, ComponentType>>;

/**
 * The navigation bar and the content area showing the current page, one of `pages` (the app
 * hands them in: the shell does not import the pages, which build on it).
 */
export function Shell({ pages }: { pages: PageTable }) {
  const [page, setPage] = useState<PageKey>(START_PAGE);
  const [searchOpen, setSearchOpen] = useState(false);
  const setProcessSearch = usePageStore((s) => s.setProcessSearch);
  const connection = useConnection();
  const note = connectionNote(connection);
  const stale = note?.stale ?? false;
  const setConnectionDown = usePageStore((s) => s.setConnectionDown);
  useEffect(() => setConnectionDown(stale), [stale, setConnectionDown]);
  const [bannerHeight, setBannerHeight] = useState(0);
  // The global style pauses every animation inside a hidden window.
  const hidden = useWindowHidden();

  const closeSearch = useCallback(() => {
    setSearchOpen(false);
    setProcessSearch('');
  }, [setProcessSearch]);

  // Buttons and shortcuts alike: the search box only lives on the processes page.
  const navigate = useCallback(
    (target: PageKey) => {
      setPage(target);
      if (target !== 'Proc') closeSearch();
    },
    [closeSearch],
  );

  const toggleSearch = useCallback(() => {
    if (searchOpen) closeSearch();
    else setSearchOpen(true);
  }, [searchOpen, closeSearch]);

  const searchBox = useRef<HTMLInputElement>(null);
  const searchToggle = useRef<HTMLButtonElement>(null);
  // Escape in the box: the keyboard stays on the search button rather than falling to the page.
  const escapeSearch = useCallback(() => {
    closeSearch();
    searchToggle.current?.focus();
  }, [closeSearch]);

  // Ctrl+F leads to the process search from any page; an open box takes the focus again.
  const find = useCallback(() => {
    setPage('Proc');
    setSearchOpen(true);
    searchBox.current?.focus();
  }, []);

  // Listening starts in the same task that puts the frame into the document, before the
  // browser can paint it or hand it a key: a plain effect would start later, and a shortcut
  // pressed as soon as the window shows would be lost. The page shortcuts keep their default
  // action; Ctrl+F replaces the view's own find.
  useLayoutEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (isFindShortcut(event)) {
        event.preventDefault();
        find();
        return;
      }
      const target = shortcutTarget(event);
      if (target) navigate(target);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [navigate, find]);

  // Keyed by page, so a page shown again starts from nothing.
  const Page = pages[page];
  // The banner's height, for what the pages fix below the navigation bar (the details panel):
  // it starts under the banner, so neither covers the other's controls.
  const banner = note ? bannerHeight : 0;
  return (
    <Frame
      data-window-hidden={hidden || undefined}
      style={{ '--banner-height': `${banner}px` } as CSSProperties}
    >
      <Navbar
        page={page}
        searchOpen={searchOpen}
        onNavigate={navigate}
        onToggleSearch={toggleSearch}
        onCloseSearch={escapeSearch}
        searchBox={searchBox}
        searchToggle={searchToggle}
      />
      {connection && note ? (
        <ConnectionBanner connection={connection} note={note} onHeight={setBannerHeight} />
      ) : null}
      <Content data-current-page={page} data-stale={stale} $stale={stale} $banner={banner}>
        {page === 'Proc' ? (
          <ProcessesContainer>
            <Page key={page} />
          </ProcessesContainer>
        ) : (
          <Page key={page} />
        )}
      </Content>
    </Frame>
  );
}
