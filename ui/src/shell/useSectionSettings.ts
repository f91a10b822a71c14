import { useCallback, useEffect, useRef, useState } from 'react';
import i18next from 'i18next';
import { callCommand } from './callCommand';
import type { SettingsWriteName, SettingsWrites } from './commands';
import {
  disksDefaults,
  heatbarDefaults,
  navbarDefaults,
  performanceDefaults,
  processesDefaults,
  sensorsDefaults,
  writeCommands,
  type SectionConfigs,
  type SectionName,
} from './config';
import type { ProcessesConfig } from '../contract';

/** What a settings holder gives the element that owns it. */
export interface SectionSettings<C> {
  /** The current settings: the page-side defaults until `get_configs` answers, then its record. */
  config: C;
  /** Sets `key` to `value` at once and sends the whole `config` with the section's write command. */
  updateConfig: <K extends keyof C>(key: K, value: C[K]) => void;
}

export interface ProcessesSettings extends SectionSettings<ProcessesConfig> {
  /** `updateConfig` of `processes_table_values`. */
  updateTableValues: (values: string[]) => void;
}

/** A fresh copy of the page-side default object of `section`. */
export function sectionDefaults<S extends SectionName>(section: S): SectionConfigs[S] {
  const defaults: { [K in SectionName]: () => SectionConfigs[K] } = {
    processes: () => ({
      ...processesDefaults,
      processes_table_values: [...processesDefaults.processes_table_values],
    }),
    performance: () => ({ ...performanceDefaults }),
    sensors: () => ({ ...sensorsDefaults }),
    disks: () => ({ ...disksDefaults }),
    navbar: () => ({ ...navbarDefaults }),
    heatbar: () => ({ ...heatbarDefaults }),
    // The language the page is shown in right now.
    language: () => ({ language: i18next.language || 'en' }),
  };
  return defaults[section]();
}

/**
 * A settings holder built from its three parts: the default object, the read command and the
 * write command. It reads once, when the owning element is created; it never polls.
 */
export function useSettingsHolder<C extends SettingsWrites[SettingsWriteName]>(
  defaults: C | (() => C),
  readCommand: 'get_configs',
  writeCommand: SettingsWriteName,
): SectionSettings<C> {
  const [config, setConfig] = useState<C>(defaults);
  // The latest config, so that two quick updates both build on each other.
  const current = useRef(config);

  useEffect(() => {
    let alive = true;
    callCommand(readCommand).then(
      (answer) => {
        if (!alive) return;
        if (answer === null || typeof answer !== 'object' || Array.isArray(answer)) {
          console.warn('Empty response received from server.');
          return;
        }
        // The record is flat and holds every section's keys: it replaces the object whole.
        current.current = answer as C;
        setConfig(answer as C);
      },
      (error: unknown) => {
        if (alive) console.error('Error fetching config:', error);
      },
    );
    return () => {
      alive = false;
    };
  }, [readCommand]);

  const updateConfig = useCallback(
    <K extends keyof C>(key: K, value: C[K]) => {
      const next = { ...current.current, [key]: value };
      current.current = next;
      setConfig(next);
      // The native side takes its section's keys from the whole object and ignores the rest.
      // A failed write keeps the new value here; nothing is retried.
      callCommand(writeCommand, { configs: next }).catch((error: unknown) => {
        console.error('Error while sending data to backend:', error);
      });
    },
    [writeCommand],
  );

  return { config, updateConfig };
}

/** The settings holder of one section: `useSectionSettings("sensors").config.sensors_update_time`. */
export function useSectionSettings<S extends SectionName>(
  section: S,
): SectionSettings<SectionConfigs[S]> {
  return useSettingsHolder(() => sectionDefaults(section), 'get_configs', writeCommands[section]);
}

/** The processes section's holder, with `updateTableValues`. */
export function useProcessesSettings(): ProcessesSettings {
  const holder = useSectionSettings('processes');
  const { updateConfig } = holder;
  const updateTableValues = useCallback(
    (values: string[]) => updateConfig('processes_table_values', values),
    [updateConfig],
  );
  return { ...holder, updateTableValues };
}
