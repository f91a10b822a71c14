/*
 * Keeps a short deque of stamped readings behind one lock (`kept_`) and lets only one caller take
 * a new reading at a time behind another (`taking_`). `latest` first scans the kept readings, then
 * takes the taking lock, scans again, and only then takes, stamps and appends a reading. `recent`
 * and `before` only scan the deque from newest to oldest. `shared_sampler` makes one sampler per
 * root directory lazily, under a function-local mutex.
 */
#include "processes/shared_sampler.hpp"

#include <chrono>
#include <map>
#include <string>

#include "system/descriptor_limit.hpp"

namespace qv {

namespace {

// Readings kept for the rates: with one taken at least every 2 s, an earlier one at least a
// second older than the latest is always among them.
constexpr size_t kKeptReadings = 8;

bool fits(const Reading& reading, bool with_processes) {
  return !with_processes || reading.has_processes;
}

}  // namespace

double SharedSampler::steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

SharedSampler::SharedSampler(Take take, Clock clock)
    : take_(std::move(take)), clock_(std::move(clock)) {}

std::shared_ptr<const Reading> SharedSampler::recent(double max_age, bool with_processes) const {
  std::lock_guard guard(kept_);
  const double now = clock_();
  for (auto it = readings_.rbegin(); it != readings_.rend(); ++it) {
    // Readings are appended in stamp order, so once one is too old every earlier one is too. With
    // max_age 1 and now 10.0, the reading at 9.5 is checked and the one at 8.9 ends the scan.
    if (now - (*it)->monotonic_s >= max_age) break;
    if (fits(**it, with_processes)) return *it;
  }
  return nullptr;
}

std::shared_ptr<const Reading> SharedSampler::latest(double max_age, bool with_processes) {
  if (auto reading = recent(max_age, with_processes)) return reading;
  std::lock_guard taking(taking_);
  // Another caller may have taken one while this one waited.
  if (auto reading = recent(max_age, with_processes)) return reading;
  // The stamp is taken before the reading, so its age counts from when the reads began.
  const double at = clock_();
  auto reading = std::make_shared<Reading>(take_(with_processes));
  reading->monotonic_s = at;
  // `kept_` is held only for the append, so `recent` and `before` are not blocked during the slow
  // take; `taking_` is still held, so stamps stay in order.
  std::lock_guard guard(kept_);
  readings_.push_back(reading);
  if (readings_.size() > kKeptReadings) readings_.pop_front();
  ++taken_;
  return reading;
}

std::shared_ptr<const Reading> SharedSampler::before(const Reading& now, double interval,
                                                     bool with_processes) const {
  std::lock_guard guard(kept_);
  for (auto it = readings_.rbegin(); it != readings_.rend(); ++it) {
    // No early break: a newer reading lacking the processes is skipped and older ones are still
    // tried.
    if (now.monotonic_s - (*it)->monotonic_s >= interval && fits(**it, with_processes)) {
      return *it;
    }
  }
  return nullptr;
}

uint64_t SharedSampler::readings_taken() const {
  std::lock_guard guard(kept_);
  return taken_;
}

SharedSampler& shared_sampler(const SysRoot& root) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<SharedSampler>> samplers;
  std::lock_guard guard(mutex);
  // `operator[]` inserts an empty pointer for a new directory text, filled just below.
  auto& sampler = samplers[root.dir().string()];
  if (!sampler) {
    auto taker =
        std::make_shared<ReadingTaker>(root, kept_descriptor_budget(raise_descriptor_limit()));
    sampler = std::make_unique<SharedSampler>(
        [taker](bool with_processes) { return taker->take(with_processes); });
  }
  return *sampler;
}

}  // namespace qv
