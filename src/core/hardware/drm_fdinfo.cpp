/*
 * Parses the drm-* lines of one DRM descriptor's fdinfo into engine counters and per-region memory
 * bytes, and turns two readings of the same client into busy percentages. drm_process_use runs
 * once per sampling round. It groups descriptors by (device, client id) and pairs each client with
 * its reading from the previous round. It then sums use per (process, device) and writes into
 * `next` the readings the caller must pass back as `previous` on the following round.
 * keep_larger_counters guards that hand-over, so counters never go backwards from one round to the
 * next.
 */
#include "hardware/drm_fdinfo.hpp"

#include <algorithm>

#include "system/text.hpp"

namespace qv {

namespace {

// The memory figures of one region as written, before choosing the one to keep.
struct RegionSizes {
  // Each stays empty when its line is absent or its size does not parse; a repeated line
  // overwrites the earlier one, even with an empty value.
  std::optional<uint64_t> resident, memory, total;
};

// "1234567890 ns" -> 1234567890; a bare number is taken too.
std::optional<uint64_t> parse_counter(std::string_view value) {
  auto words = split_words(value);
  // A value of more than two words, such as "12 ns extra", is refused rather than read in part.
  if (words.empty() || words.size() > 2) return std::nullopt;
  if (words.size() == 2 && words[1] != "ns") return std::nullopt;
  return to_u64(words[0]);
}

// Writes the text after `prefix` to `name` only when there is some: the bare prefix gives false
// and leaves `name` unchanged.
bool take_suffix(std::string_view key, std::string_view prefix, std::string& name) {
  if (!key.starts_with(prefix) || key.size() == prefix.size()) return false;
  name = std::string(key.substr(prefix.size()));
  return true;
}

double percent_of(uint64_t part, uint64_t whole) {
  // An empty whole gives 0 rather than a division by zero.
  if (whole == 0) return 0;
  // The clamp keeps counters that moved unevenly inside 0 to 100: a part of 300 over a whole of
  // 200 gives 100.
  return std::clamp(100.0 * static_cast<double>(part) / static_cast<double>(whole), 0.0, 100.0);
}

// Precondition: both hold values, which callers check first. A later value not above the earlier
// gives 0, so a reset counter never wraps into a huge increase.
uint64_t increase(std::optional<uint64_t> earlier, std::optional<uint64_t> later) {
  return *later > *earlier ? *later - *earlier : 0;
}

// When the later reading lacks the counter the result is empty, whatever the earlier held; the
// earlier value only wins against a smaller later one.
std::optional<uint64_t> larger(std::optional<uint64_t> a, std::optional<uint64_t> b) {
  if (a && b) return std::max(*a, *b);
  return b;
}

}  // namespace

std::optional<uint64_t> parse_drm_memory_size(std::string_view value) {
  auto words = split_words(value);
  if (words.empty() || words.size() > 2) return std::nullopt;
  auto number = to_u64(words[0]);
  if (!number) return std::nullopt;
  uint64_t scale = 1;
  if (words.size() == 2) {
    // "4096 KiB" gives 4096 × 1024 = 4194304 bytes; a bare number keeps scale 1 and is taken as
    // bytes.
    if (words[1] == "KiB") {
      scale = uint64_t{1} << 10;
    } else if (words[1] == "MiB") {
      scale = uint64_t{1} << 20;
    } else if (words[1] == "GiB") {
      scale = uint64_t{1} << 30;
    } else {
      // Any other unit makes the whole value unreadable.
      return std::nullopt;
    }
  }
  // A product that would not fit in 64 bits is refused instead of wrapping.
  if (*number > UINT64_MAX / scale) return std::nullopt;
  return *number * scale;
}

DrmClientReading parse_drm_fdinfo(std::string_view text) {
  DrmClientReading out;
  std::map<std::string, RegionSizes> regions;
  std::string name;
  for (auto line : split_lines(text)) {
    auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    auto key = trim(line.substr(0, colon));
    auto value = trim(line.substr(colon + 1));
    if (!key.starts_with("drm-")) continue;
    // The prefix tests run in order and the first match wins, so longer prefixes come first:
    // otherwise "drm-engine-capacity-vcs" would become engine "capacity-vcs" and
    // "drm-total-cycles-rcs" memory region "cycles-rcs".
    if (key == "drm-driver") {
      out.driver = std::string(value);
    } else if (key == "drm-pdev") {
      out.pdev = std::string(value);
    } else if (key == "drm-client-id") {
      // An id that does not parse leaves client_id empty, and drm_process_use then treats the
      // descriptor as unnamed.
      out.client_id = to_u64(value);
    } else if (take_suffix(key, "drm-engine-capacity-", name)) {
      // A capacity of 0 would divide by nothing: it is taken as one engine.
      if (auto n = to_u64(value); n && *n > 0) out.engines[name].capacity = *n;
    } else if (take_suffix(key, "drm-engine-", name)) {
      if (auto ns = parse_counter(value)) out.engines[name].ns = ns;
    } else if (take_suffix(key, "drm-total-cycles-", name)) {
      if (auto n = to_u64(value)) out.engines[name].total_cycles = n;
    } else if (take_suffix(key, "drm-cycles-", name)) {
      if (auto n = to_u64(value)) out.engines[name].cycles = n;
    } else if (take_suffix(key, "drm-resident-", name)) {
      // A size that does not parse stores empty, replacing an earlier line of the same region.
      regions[name].resident = parse_drm_memory_size(value);
    } else if (take_suffix(key, "drm-memory-", name)) {
      regions[name].memory = parse_drm_memory_size(value);
    } else if (take_suffix(key, "drm-total-", name)) {
      regions[name].total = parse_drm_memory_size(value);
    }
  }
  // A capacity line alone names no counter: such an engine is dropped.
  std::erase_if(out.engines, [](const auto& entry) {
    const auto& e = entry.second;
    // An engine is kept only with busy nanoseconds, or with both cycle counters; busy cycles
    // without total cycles cannot give a share.
    return !e.ns && !(e.cycles && e.total_cycles);
  });
  for (const auto& [region, sizes] : regions) {
    // Resident wins over memory, which wins over total: "drm-total-vram0: 8192 KiB" with
    // "drm-resident-vram0: 4096 KiB" records 4194304 bytes.
    auto bytes = sizes.resident ? sizes.resident : sizes.memory ? sizes.memory : sizes.total;
    if (bytes) out.memory[region] = *bytes;
  }
  return out;
}

DrmClientReading keep_larger_counters(const DrmClientReading& earlier,
                                      const DrmClientReading& later) {
  // Starting from the later reading keeps driver, device, memory and any engine new since the
  // earlier reading as they are now.
  DrmClientReading kept = later;
  for (auto& [name, counters] : kept.engines) {
    auto before = earlier.engines.find(name);
    if (before == earlier.engines.end()) continue;
    counters.ns = larger(before->second.ns, counters.ns);
    counters.cycles = larger(before->second.cycles, counters.cycles);
    counters.total_cycles = larger(before->second.total_cycles, counters.total_cycles);
  }
  return kept;
}

std::map<std::string, double> drm_engine_busy(const DrmClientReading& earlier,
                                              const DrmClientReading& later, uint64_t interval_ns) {
  std::map<std::string, double> out;
  for (const auto& [name, now] : later.engines) {
    auto found = earlier.engines.find(name);
    if (found == earlier.engines.end()) continue;
    const DrmEngineCounters& before = found->second;
    // The cycle pair is preferred whenever both readings have it; it needs no interval. Example:
    // busy cycles 100 → 600 over total cycles 1000 → 2000 with capacity 1 gives 500 / 1000 = 50%.
    if (now.cycles && now.total_cycles && before.cycles && before.total_cycles) {
      uint64_t elapsed = increase(before.total_cycles, now.total_cycles);
      if (elapsed == 0) continue;  // no time passed on the card's clock: nothing to tell
      out[name] = percent_of(increase(before.cycles, now.cycles), elapsed * now.capacity);
    } else if (now.ns && before.ns && interval_ns > 0) {
      // Busy nanoseconds over the interval times the class's engine count: 250000000 more over
      // 1000000000 ns with capacity 2 gives 12.5%. A zero interval gives nothing for the engine.
      out[name] = percent_of(increase(before.ns, now.ns), interval_ns * now.capacity);
    }
  }
  return out;
}

std::vector<DrmProcessUse> drm_process_use(const std::vector<DrmHolder>& holders,
                                           const DrmPreviousReadings& previous,
                                           uint64_t interval_ns, DrmPreviousReadings& next) {
  // Each client once: with an id, the lowest process holding it; without one (a driver that
  // writes no statistics) every descriptor stands alone.
  std::map<DrmClientKey, const DrmHolder*> clients;
  std::vector<const DrmHolder*> unnamed;
  for (const auto& holder : holders) {
    if (!holder.reading.client_id) {
      unnamed.push_back(&holder);
      continue;
    }
    DrmClientKey key{holder.reading.pdev, *holder.reading.client_id};
    auto [at, inserted] = clients.emplace(key, &holder);
    // On a repeated key the lower pid wins, so a client shared by pids 300 and 120 counts for 120.
    // The pointers refer into `holders`, which must outlive this call.
    if (!inserted && holder.pid < at->second->pid) at->second = &holder;
  }

  // Per (process, device): the summed figures and whether any client gave a busy figure.
  struct Sum {
    DrmProcessUse use;
    bool busy_known = false;
  };
  // A std::map keyed by (pid, pdev), which is what orders the output by process id, then device.
  std::map<std::pair<int32_t, std::string>, Sum> sums;
  auto add = [&](const DrmHolder& holder, const DrmClientReading* earlier) {
    const DrmClientReading& reading = holder.reading;
    Sum& sum = sums[{holder.pid, reading.pdev}];
    sum.use.pid = holder.pid;
    sum.use.pdev = reading.pdev;
    // The first client's driver name stays for the pair; later clients do not replace it.
    if (sum.use.driver.empty()) sum.use.driver = reading.driver;
    // Memory stays empty unless some client named a region, so "not given" differs from 0 bytes.
    if (!reading.memory.empty()) {
      uint64_t bytes = 0;
      for (const auto& [region, size] : reading.memory) bytes += size;
      sum.use.memory = sum.use.memory.value_or(0) + bytes;
    }
    // Without an earlier reading or without engines only memory is added, and the pair's busy
    // stays unknown unless another client supplies it.
    if (earlier == nullptr || reading.engines.empty()) return;
    for (const auto& [engine, percent] : drm_engine_busy(*earlier, reading, interval_ns)) {
      sum.use.engines[engine] += percent;
      sum.busy_known = true;
    }
  };

  // `next` is rebuilt from scratch: clients absent this round are forgotten, and descriptors
  // without a client id are never stored.
  next.clear();
  for (const auto& [key, holder] : clients) {
    auto before = previous.find(key);
    const DrmClientReading* earlier = before == previous.end() ? nullptr : &before->second;
    add(*holder, earlier);
    // A first-seen client is stored as read; a known one goes through keep_larger_counters, so a
    // counter that dropped is stored at its earlier value.
    next[key] = earlier ? keep_larger_counters(*earlier, holder->reading) : holder->reading;
  }
  // Unnamed descriptors have no key to match across rounds, so they add memory but never a busy
  // figure.
  for (const DrmHolder* holder : unnamed) add(*holder, nullptr);

  std::vector<DrmProcessUse> out;
  out.reserve(sums.size());
  for (auto& [where, sum] : sums) {
    if (sum.busy_known) {
      double total = 0;
      for (auto& [engine, percent] : sum.use.engines) {
        // Each engine is capped at 100 and busy is the capped sum, capped again: engines at 60 and
        // 70 give busy 100.
        percent = std::min(percent, 100.0);
        total += percent;
      }
      sum.use.busy = std::min(total, 100.0);
    }
    out.push_back(std::move(sum.use));
  }
  return out;
}

}  // namespace qv
