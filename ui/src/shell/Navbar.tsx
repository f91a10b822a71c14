import styled from 'styled-components';
import { useTranslation } from 'react-i18next';
import type { RefObject } from 'react';
import type { IconType } from 'react-icons';
import { BsCpu, BsFloppy, BsSearch, BsSpeedometer2, BsThermometerHalf } from 'react-icons/bs';
import { LuSettings2 } from 'react-icons/lu';
import type { TranslationKey } from '../i18n';
import type { NavbarConfig } from '../contract';
import type { PageKey } from './pages';
import { SearchField } from './SearchField';
import { useSectionSettings } from './useSectionSettings';

interface Colors {
  $background: string;
  $foreground: string;
}

// The settings and search buttons sit at the edges, in room the bar keeps free for them on both
// sides, so the page buttons stay centred and never run under them; the search box takes its
// place in the row after the page buttons, and narrows when the window is too narrow for both.
const EDGE_ROOM = 'calc(1em + 40px)';

const Bar = styled.nav<{ $background: string }>`
  position: fixed;
  top: 0;
  left: 0;
  width: 100%;
  height: 30px;
  z-index: 1000;
  background: ${(p) => p.$background};
  display: flex;
  align-items: center;
  justify-content: center;
  padding: 0 ${EDGE_ROOM};
`;

const Links = styled.ul`
  display: flex;
  flex: none;
  margin: 0 auto;
  list-style: none;
`;

// The current page's button and the hovered one take the buttons' colours; the others are
// transparent with their text in the buttons' background colour.
const NavButton = styled.button<Colors & { $current: boolean }>`
  display: flex;
  white-space: nowrap;
  align-items: center;
  gap: 8px;
  border-radius: 4px;
  border: none;
  outline: none;
  font-size: 12px;
  cursor: pointer;
  padding: 4px 8px;
  margin: 0 5px;
  background: ${(p) => (p.$current ? p.$background : 'transparent')};
  color: ${(p) => (p.$current ? p.$foreground : p.$background)};

  &:hover {
    background: ${(p) => p.$background};
    color: ${(p) => p.$foreground};
  }

  /* The ring in the buttons' own colour stands out against the bar whatever its colours. */
  &:focus-visible {
    outline: 2px solid ${(p) => p.$background};
    outline-offset: 2px;
  }
`;

const LeftEdge = styled.div`
  position: absolute;
  left: 1em;
`;

const RightEdge = styled.div`
  position: absolute;
  right: 1em;
`;

const PAGE_BUTTONS: ReadonlyArray<{ page: PageKey; icon: IconType; label: TranslationKey }> = [
  { page: 'Proc', icon: BsCpu, label: 'navbar.processes' },
  { page: 'Performance', icon: BsSpeedometer2, label: 'navbar.performance' },
  { page: 'Sensors', icon: BsThermometerHalf, label: 'navbar.sensors' },
  { page: 'Disks', icon: BsFloppy, label: 'navbar.disks' },
];

export interface NavbarProps {
  page: PageKey;
  searchOpen: boolean;
  onNavigate: (page: PageKey) => void;
  onToggleSearch: () => void;
  /** Escape in the search box: closes and clears it, as its button does. */
  onCloseSearch: () => void;
  searchBox: RefObject<HTMLInputElement>;
  searchToggle: RefObject<HTMLButtonElement>;
}

/**
 * The fixed bar at the top. Its colours are read once, when the page starts: changes made on the
 * settings page reach it at the next start.
 */
export function Navbar(props: NavbarProps) {
  const { page, searchOpen, onNavigate, onToggleSearch, onCloseSearch, searchBox, searchToggle } =
    props;
  const { t } = useTranslation();
  const { config } = useSectionSettings('navbar');
  const colors = buttonColors(config);

  return (
    <Bar $background={config.navbar_background_color}>
      <LeftEdge>
        <NavButton
          {...colors}
          type="button"
          $current={page === 'Config'}
          data-page="Config"
          aria-label={t('navbar.config')}
          title={t('navbar.config')}
          aria-current={page === 'Config' ? 'page' : undefined}
          onClick={() => onNavigate('Config')}
        >
          <LuSettings2 />
        </NavButton>
      </LeftEdge>
      <Links>
        {PAGE_BUTTONS.map(({ page: target, icon: Icon, label }) => (
          <li key={target}>
            <NavButton
              {...colors}
              type="button"
              $current={page === target}
              data-page={target}
              aria-current={page === target ? 'page' : undefined}
              onClick={() => onNavigate(target)}
            >
              <Icon /> {t(label)}
            </NavButton>
          </li>
        ))}
      </Links>
      {page === 'Proc' && (
        <>
          {searchOpen && (
            <SearchField
              inputRef={searchBox}
              background={config.navbar_search_background_color}
              foreground={config.navbar_search_foreground_color}
              label={t('navbar.search.toggle')}
              placeholder={t('navbar.search.placeholder')}
              hint={t('navbar.search.syntax')}
              onEscape={onCloseSearch}
            />
          )}
          <RightEdge>
            <NavButton
              {...colors}
              ref={searchToggle}
              type="button"
              $current
              data-role="search-toggle"
              aria-label={t('navbar.search.toggle')}
              aria-expanded={searchOpen}
              title={t('navbar.search.toggle')}
              onClick={onToggleSearch}
            >
              <BsSearch />
            </NavButton>
          </RightEdge>
        </>
      )}
    </Bar>
  );
}

function buttonColors(config: NavbarConfig): Colors {
  return {
    $background: config.navbar_buttons_background_color,
    $foreground: config.navbar_buttons_foreground_color,
  };
}
