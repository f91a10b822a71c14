/*
 * Reads the sysfs power-supply directories through SysRoot into raw attributes and derives SI
 * figures from them. read_system_batteries keeps only system batteries and fills one
 * PowerSupplyAttributes per supply. derive_battery combines energy, charge, voltage, power and
 * current, each with a fallback when a file is absent. state_word, parse_battery_state and
 * technology_word map kernel texts to the fixed words used in output.
 */
#include "hardware/battery_reader.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "system/text.hpp"

namespace qv {

namespace {

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only; adding 32 turns 'A'..'Z' into 'a'..'z'. Other bytes are compared
    // as they are.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Energy in µWh from a charge in µAh at a voltage in µV.
std::optional<double> charge_energy(std::optional<int64_t> charge, std::optional<double> volts) {
  if (!charge || !volts) return std::nullopt;
  // 3,000,000 µAh at 12.0 V gives 36,000,000 µWh.
  return static_cast<double>(*charge) * *volts;
}

std::optional<double> as_double(std::optional<int64_t> v) {
  if (!v) return std::nullopt;
  return static_cast<double>(*v);
}

// One µWh is 3600 J divided by 1e6, which is 0.0036 J.
constexpr double kMicroWattHourInJoules = 3600.0 / 1e6;

}  // namespace

// Unknown breaks out to the shared return, so it and any unlisted value give "Unknown".
std::string_view state_word(BatteryState s) {
  switch (s) {
    case BatteryState::Charging:
      return "Charging";
    case BatteryState::Discharging:
      return "Discharging";
    case BatteryState::Empty:
      return "Empty";
    case BatteryState::Full:
      return "Full";
    case BatteryState::Unknown:
      break;
  }
  return "Unknown";
}

BatteryState parse_battery_state(std::string_view kernel_status) {
  kernel_status = trim(kernel_status);
  if (iequals(kernel_status, "charging")) return BatteryState::Charging;
  if (iequals(kernel_status, "discharging")) return BatteryState::Discharging;
  if (iequals(kernel_status, "empty")) return BatteryState::Empty;
  if (iequals(kernel_status, "full")) return BatteryState::Full;
  return BatteryState::Unknown;
}

std::string_view technology_word(std::string_view kernel_technology) {
  struct Name {
    std::string_view kernel, word;
  };
  // The kernel's names (and the spellings a few drivers use) for each chemistry.
  static constexpr Name names[] = {
      {"Li-ion", "LithiumIon"},
      {"LION", "LithiumIon"},
      {"LiMn", "LithiumIon"},
      {"Li-poly", "LithiumPolymer"},
      {"LiP", "LithiumPolymer"},
      {"LiFe", "LithiumIronPhosphate"},
      {"LiFePO4", "LithiumIronPhosphate"},
      {"NiMH", "NickelMetalHydride"},
      {"NiCd", "NickelCadmium"},
      {"NiZn", "NickelZinc"},
      {"RAM", "RechargeableAlkalineManganese"},
      {"Pb", "LeadAcid"},
      {"PbAc", "LeadAcid"},
      {"Lead-acid", "LeadAcid"},
  };
  // Matches after trimming, in any letter case, and the first entry that matches wins. An empty or
  // unlisted text gives "Unknown".
  kernel_technology = trim(kernel_technology);
  for (const auto& n : names) {
    if (iequals(kernel_technology, n.kernel)) return n.word;
  }
  return "Unknown";
}

BatteryReading derive_battery(const PowerSupplyAttributes& a) {
  BatteryReading r;
  // A model name of only whitespace counts as none.
  if (a.model_name && !trim(*a.model_name).empty()) r.model = std::string(trim(*a.model_name));
  r.state = a.status ? parse_battery_state(*a.status) : BatteryState::Unknown;
  r.technology = std::string(technology_word(a.technology.value_or("")));
  // A negative count, or one above 32 bits, is dropped instead of wrapped.
  if (a.cycle_count && *a.cycle_count >= 0 && *a.cycle_count <= UINT32_MAX) {
    r.cycle_count = static_cast<uint32_t>(*a.cycle_count);
  }

  // For each quantity, the "now" file is preferred over the "avg" one.
  std::optional<double> volts = as_double(a.voltage_now ? a.voltage_now : a.voltage_avg);
  if (volts) *volts /= 1e6;  // µV to V, so µAh × V gives µWh

  // Energies in µWh.
  auto now = as_double(a.energy_now ? a.energy_now : a.energy_avg);
  // Charge is used only when neither energy file parsed.
  if (!now) now = charge_energy(a.charge_now ? a.charge_now : a.charge_avg, volts);
  auto full = as_double(a.energy_full);
  auto design = as_double(a.energy_full_design);
  // Charge-only batteries: full and design at the same voltage, so health is a charge ratio.
  if (!full) full = charge_energy(a.charge_full, volts);
  if (!design) design = charge_energy(a.charge_full_design, volts);

  if (now) r.energy_j = *now * kMicroWattHourInJoules;
  // A capacity of 87 gives 0.87, and it is preferred over the energy ratio.
  if (a.capacity) {
    r.state_of_charge = static_cast<double>(*a.capacity) / 100.0;
  } else if (now && full && *full > 0) {
    r.state_of_charge = *now / *full;
  }
  // Caps readings past full: now 52 Wh against full 50 Wh gives 1.04, which becomes 1.0. A
  // capacity above 100 is capped the same way.
  r.state_of_charge = std::clamp(r.state_of_charge, 0.0, 1.0);
  // Health stays 0 when full or design is missing, or design is 0. It is not clamped, so it can go
  // above 1.
  if (full && design && *design > 0) r.state_of_health = *full / *design;
  // 315 tenths gives 31.5 °C.
  if (a.temp) r.temperature_c = static_cast<double>(*a.temp) / 10.0;

  // Power draw in µW.
  auto power = as_double(a.power_now ? a.power_now : a.power_avg);
  if (!power && volts) {
    if (auto amps = as_double(a.current_now ? a.current_now : a.current_avg)) {
      // µA times V gives µW, the same unit as power_now.
      power = *amps * *volts;
    }
  }
  if (power) *power = std::fabs(*power);
  if (power && *power > 0 && now) {
    // µWh divided by µW gives hours. With full 50,000,000, now 40,000,000 and power 10,000,000,
    // that is 1 hour, or 3600 s.
    if (r.state == BatteryState::Charging && full && *full >= *now) {
      double seconds = (*full - *now) / *power * 3600.0;
      // An estimate past the cap is dropped, not shortened to the cap.
      if (seconds <= 10 * 3600.0) r.time_to_full_s = seconds;
    } else if (r.state == BatteryState::Discharging) {
      double seconds = *now / *power * 3600.0;
      // Draining 40,000,000 µWh at 5,000,000 µW gives 8 hours, which is within the 10-day limit.
      if (seconds <= 10 * 24 * 3600.0) r.time_to_empty_s = seconds;
    }
  }
  return r;
}

PowerSupplyListing read_system_batteries(const SysRoot& root) {
  PowerSupplyListing out;
  const std::string class_dir = "/sys/class/power_supply";
  auto entries = root.list(class_dir);
  // If listing fails, the directory is opened again only to get an error code. A missing directory
  // gives no batteries and no error.
  if (!entries) {
    std::error_code ec;
    std::filesystem::directory_iterator probe(root.path(class_dir), ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
      out.error = "Failed to list " + class_dir + ": " + os_error_text(ec.value());
    }
    return out;
  }
  for (const auto& e : *entries) {
    // The trailing slash lets attribute names be appended directly.
    const std::string dir = class_dir + "/" + e + "/";
    auto text = [&](const char* name) -> std::optional<std::string> {
      auto t = root.read(dir + name);
      if (!t) return std::nullopt;
      return std::string(trim(*t));
    };
    auto number = [&](const char* name) -> std::optional<int64_t> {
      auto t = root.read(dir + name);
      // A missing file, or one that does not hold an integer, gives an absent value.
      return t ? to_i64(trim(*t)) : std::nullopt;
    };
    // A supply without a readable type (gone, or not a supply at all) is passed over.
    auto type = text("type");
    if (!type || *type != "Battery") continue;
    // Supplies scoped to a device are left out, so only system batteries remain.
    if (auto scope = text("scope"); scope && *scope == "Device") continue;
    PowerSupplyAttributes a;
    a.model_name = text("model_name");
    a.status = text("status");
    a.technology = text("technology");
    a.cycle_count = number("cycle_count");
    a.energy_now = number("energy_now");
    a.energy_avg = number("energy_avg");
    a.energy_full = number("energy_full");
    a.energy_full_design = number("energy_full_design");
    a.charge_now = number("charge_now");
    a.charge_avg = number("charge_avg");
    a.charge_full = number("charge_full");
    a.charge_full_design = number("charge_full_design");
    a.voltage_now = number("voltage_now");
    a.voltage_avg = number("voltage_avg");
    a.power_now = number("power_now");
    a.power_avg = number("power_avg");
    a.current_now = number("current_now");
    a.current_avg = number("current_avg");
    a.capacity = number("capacity");
    a.temp = number("temp");
    // Gone while being read: its files may have been half read, so it is left out entirely.
    std::error_code ec;
    // This check comes after all the reads, so a supply that vanished during them is dropped.
    if (!std::filesystem::exists(root.path(dir + "type"), ec)) continue;
    out.batteries.push_back(std::move(a));
  }
  return out;
}

}  // namespace qv
