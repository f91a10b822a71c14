#pragma once
// The one sampler of a machine: every consumer (the process table, the table's totals, the
// processor figures, the recorder and through it the metrics endpoint) takes the latest reading
// (processes/reading.hpp) when it is fresh enough, and only when none is does the caller take
// a new one, for itself and for whoever asks in the same instant: callers that arrive while a
// reading is being taken wait for it rather than read the files again. So readings follow the
// pace of whoever asks most often (the open page, else the recorder's 2 s). A few recent
// readings are kept for the rates, which come from the latest and an earlier one.
//
// Thread-safe: commands ask from the worker pool, the recorder from its own thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "processes/reading.hpp"
#include "system/sysroot.hpp"

namespace qv {

class SharedSampler {
 public:
  using Take = std::function<Reading(bool with_processes)>;
  using Clock = std::function<double()>;  // seconds on a clock that never jumps

  explicit SharedSampler(Take take, Clock clock = steady_seconds);

  // The latest reading when it was taken less than `max_age` seconds ago (and holds the
  // processes, when `with_processes`); otherwise one taken now.
  std::shared_ptr<const Reading> latest(double max_age, bool with_processes);
  // The latest reading when one taken less than `max_age` seconds ago is kept, else nothing:
  // never takes one, so it never waits (for a caller that must not block).
  std::shared_ptr<const Reading> recent(double max_age, bool with_processes) const;
  // The newest kept reading taken at least `interval` seconds before `now` (holding the
  // processes, when `with_processes`); nothing when none is kept.
  std::shared_ptr<const Reading> before(const Reading& now, double interval,
                                        bool with_processes) const;
  // The readings taken so far.
  uint64_t readings_taken() const;
  // Now, on the clock the readings are stamped with.
  double now() const { return clock_(); }

  static double steady_seconds();

 private:
  Take take_;
  Clock clock_;
  std::mutex taking_;        // one reading at a time; later callers wait and share it
  mutable std::mutex kept_;  // guards the fields below
  std::deque<std::shared_ptr<const Reading>> readings_;  // oldest first
  uint64_t taken_ = 0;
};

// The shared sampler of the machine under `root`, made on first use and kept for the program's
// life (its taker keeps per-process descriptors within a budget of the descriptor limit, which
// it raises to the hard limit first).
SharedSampler& shared_sampler(const SysRoot& root);

}  // namespace qv
