import { useCallback, type KeyboardEvent } from 'react';
import { actionKey, escapeStep } from './actions';
import { GRID_SELECTOR } from '../table/ProcessTable';

export interface ActionKeyHandlers {
  /** The selected process's pid, or null. */
  selected: string | null;
  menuOpen: boolean;
  detailsOpen: boolean;
  openMenu: (pid: string) => void;
  openDetails: (pid: string) => void;
  end: (pid: string) => void;
  closeMenu: () => void;
  closeDetails: () => void;
  clearSelection: () => void;
}

/**
 * The page's key handler for the action keys. Enter, Delete, the Menu key and Shift+F10 act on
 * the selected process when they are pressed on the table; Escape, pressed anywhere on the page
 * (the table, the menu, the details), closes the menu, else the details, else clears the
 * selection. Keys typed in the search box never reach it: the box is in the navigation bar.
 */
export function useActionKeys(h: ActionKeyHandlers): (event: KeyboardEvent) => void {
  const {
    selected,
    menuOpen,
    detailsOpen,
    openMenu,
    openDetails,
    end,
    closeMenu,
    closeDetails,
    clearSelection,
  } = h;
  return useCallback(
    (event: KeyboardEvent) => {
      const action = actionKey(event);
      if (action === null) return;
      if (action === 'escape') {
        const step = escapeStep({ menuOpen, detailsOpen, selected: selected !== null });
        if (step === null) return;
        event.preventDefault();
        if (step === 'menu') closeMenu();
        else if (step === 'details') closeDetails();
        else clearSelection();
        return;
      }
      const onTable = event.target instanceof Element && event.target.closest(GRID_SELECTOR);
      if (!onTable || selected === null) return;
      event.preventDefault();
      if (action === 'details') openDetails(selected);
      else if (action === 'end') end(selected);
      else openMenu(selected);
    },
    [
      selected,
      menuOpen,
      detailsOpen,
      openMenu,
      openDetails,
      end,
      closeMenu,
      closeDetails,
      clearSelection,
    ],
  );
}
