// The records the sensors page reads, with the fields it uses.

export interface SensorData {
  name: string;
  /** Degrees Celsius. */
  value: number;
  /** Degrees Celsius, or null when the chip gives none. */
  critical: number | null;
}

export interface HwMonData {
  name: string;
  sensors: SensorData[];
}

export interface BatteryData {
  percentage: number;
  model: string | null;
  state: string;
  cycle_count: number | null;
  energy: number;
  time_to_full: number | null;
  technology: string;
  time_to_empty: number | null;
  temperature: number | null;
  state_of_health: number;
}
