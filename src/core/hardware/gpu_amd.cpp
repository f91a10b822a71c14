/*
 * Finds the first AMD card under /sys/class/drm in natural name order and reads its memory, power
 * state, hwmon sensors and busy percent from sysfs files under its device folder. The card's name
 * is asked from the Vulkan namer last, once a card has been found.
 */
#include "hardware/gpu_amd.hpp"

#include <algorithm>
#include <filesystem>

#include "system/text.hpp"

namespace qv {

namespace {

// card2 before card10; names compared by their digit runs as numbers, the rest byte by byte.
bool natural_less(std::string_view a, std::string_view b) {
  // The two indexes advance separately, because equal numbers written with different lengths ("07"
  // and "7") consume different amounts.
  size_t i = 0, j = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      size_t ei = i, ej = j;
      while (ei < a.size() && digit(a[ei])) ++ei;
      while (ej < b.size() && digit(b[ej])) ++ej;
      // Leading zeros are dropped before comparing, so "card007" and "card7" compare equal on that
      // run.
      auto na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
      while (na.size() > 1 && na.front() == '0') na.remove_prefix(1);
      while (nb.size() > 1 && nb.front() == '0') nb.remove_prefix(1);
      // Without leading zeros a shorter run is the smaller number, and runs of equal length
      // compare as text: "2" before "10", "19" before "21".
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
    } else {
      // Other bytes compare as unsigned, so bytes above 0x7F sort after ASCII.
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      ++i;
      ++j;
    }
  }
  // When one name runs out first, the one with less left is smaller: "card" before "card0". Names
  // differing only in leading zeros are neither less than the other.
  return a.size() - i < b.size() - j;
}

std::vector<std::string> sorted_listing(const SysRoot& root, const std::string& dir) {
  auto names = root.list(dir);
  // An unreadable directory gives an empty list, the same as an empty one.
  if (!names) return {};
  std::sort(names->begin(), names->end(), natural_less);
  return *names;
}

std::optional<std::string> read_trimmed(const SysRoot& root, const std::string& file) {
  auto text = root.read(file);
  if (!text) return std::nullopt;
  return std::string(trim(*text));
}

}  // namespace

bool is_amd_gpu(const SysRoot& root, const std::string& card_dir) {
  // A missing or unreadable vendor file gives an empty optional, which never equals the id.
  return read_trimmed(root, card_dir + "/device/vendor") == "0x1002";
}

std::optional<std::string> find_amd_card(const SysRoot& root) {
  for (const auto& name : sorted_listing(root, "/sys/class/drm")) {
    // Every entry beginning with "card" is tried in natural order, and the first whose vendor is
    // AMD wins.
    if (!name.starts_with("card")) continue;
    std::string dir = "/sys/class/drm/" + name;
    std::error_code ec;
    // is_directory follows the class entry's link; an error leaves `ec` set and the entry is
    // skipped.
    if (!std::filesystem::is_directory(root.path(dir), ec)) continue;  // follows links
    if (is_amd_gpu(root, dir)) return dir;
  }
  return std::nullopt;
}

bool has_amd_gpu(const SysRoot& root) {
  return find_amd_card(root).has_value();
}

AmdAttempt get_amd_gpu_informations(const SysRoot& root, const VulkanNamer& name) {
  AmdAttempt out;
  auto card = find_amd_card(root);
  if (!card) {
    // This is the only failure reported; each missing file after it just leaves its figure absent.
    out.failure = "No AMD GPU found";
    return out;
  }
  const std::string device = *card + "/device";
  GpuInformations g;

  // Each byte count is known only when its file reads and parses.
  uint64_t used = 0, total = 0;
  bool has_used = false, has_total = false;
  // A file that reads but does not parse counts as absent, like a missing one.
  if (auto text = read_trimmed(root, device + "/mem_info_vram_used")) {
    if (auto v = to_u64(*text)) has_used = true, used = *v;
  }
  if (auto text = read_trimmed(root, device + "/mem_info_vram_total")) {
    if (auto v = to_u64(*text)) has_total = true, total = *v;
  }
  if (has_used) g.memory_used = add_memory_unit(used);
  if (has_total) g.memory_total = add_memory_unit(total);
  // A used figure above the total (read a moment apart) gives 0 free rather than a wrapped
  // huge number.
  if (has_used && has_total) g.memory_free = add_memory_unit(total > used ? total - used : 0);
  g.performance_state = read_trimmed(root, device + "/power_state");

  // Every hwmon entry is read; a later entry's file replaces an earlier one's value.
  const std::string hwmon = device + "/hwmon";
  // The hwmon folder is listed once to test that it exists before it is listed sorted.
  if (root.list(hwmon)) {
    for (const auto& entry : sorted_listing(root, hwmon)) {
      const std::string dir = hwmon + "/" + entry + "/";
      if (auto fan = read_trimmed(root, dir + "fan1_input")) g.fan_speed = *fan + " RPM";
      if (auto temp = read_trimmed(root, dir + "temp1_input")) {
        g.temperature = std::to_string(to_u64(*temp).value_or(0) / 1000) + " °C";
      }
      if (auto freq = read_trimmed(root, dir + "freq1_input")) {
        g.clock_speed = std::to_string(to_u64(*freq).value_or(0) / 1000000) + " MHz";
      }
      auto power = read_trimmed(root, dir + "power1_average");
      // power1_input is read only when power1_average is missing.
      if (!power) power = read_trimmed(root, dir + "power1_input");
      if (power) {
        double watts = static_cast<double>(to_u64(*power).value_or(0)) / 1000000.0;
        g.wattage = fixed(watts, 3) + " W";
      }
    }
  }

  if (auto busy = read_trimmed(root, device + "/gpu_busy_percent")) {
    // Utilization is set only when the busy file parses as a number.
    if (auto percent = to_u64(*busy)) g.utilization = std::to_string(*percent) + "%";
  }
  // The namer is the injected one, vulkan_first_device_name by default.
  g.name = name();
  out.info = std::move(g);
  return out;
}

}  // namespace qv
