#pragma once
// The recorder: every period it takes a sample through the Sampler and keeps it; every batch it
// writes the kept samples in one transaction. It records only while it holds the writer lock
// (the window and the service never both write); without it, it asks for the lock again each
// period. A full disk pauses the writing (one line on standard error) until a write succeeds
// again; a damaged database is moved aside and a new one started; a newer program's file is
// looked at again once a minute.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "history/sample.hpp"
#include "history/sampler.hpp"
#include "history/store.hpp"
#include "history/unsaved.hpp"
#include "history/writer_lock.hpp"
#include "system/sysroot.hpp"

namespace qv::history {

// How old a reading of the shared sampler may be to serve as a period's: nearly a period, so
// that the recorder and a page that polls every period share one reading whatever their phase.
inline constexpr double kSharedReadingAge = 0.875 * static_cast<double>(kPeriodMs) / 1000;

struct RecorderOptions {
  SysRoot root;
  std::filesystem::path database;
  std::string role = "window";  // what the lock file says: "window" or "service"
  // Samples written per transaction: 10 samples, one write every 20 s at the 2 s period.
  size_t batch = 10;
  int64_t period_ms = kPeriodMs;
  // Retention: full resolution this long, minutes until keep_ms, at most max_bytes of data.
  int64_t full_ms = int64_t{48} * 3600 * 1000;
  int64_t keep_ms = int64_t{30} * 24 * 3600 * 1000;
  int64_t max_bytes = int64_t{500} * 1000 * 1000;
  // How often retention runs.
  int64_t retention_every_ms = int64_t{10} * 60 * 1000;
  // Samples kept in memory while the disk is full; older ones are dropped (a gap).
  size_t max_unsaved = 900;
  std::ostream* log = nullptr;  // standard error when null
  // While another process holds the lock, sample anyway for latest() (the metrics endpoint
  // serves whoever writes the history); nothing is kept for writing.
  bool sample_without_lock = false;
  // The machine's shared sampler, whose readings the recorder shares with the commands; a
  // reading younger than `reading_age` seconds is taken as this period's. Without one the
  // recorder reads the machine at every period by itself.
  SharedSampler* readings = nullptr;
  double reading_age = 0;
};

class Recorder : public UnsavedSamples {
 public:
  explicit Recorder(RecorderOptions options);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Runs the recorder on a thread of its own until stop().
  void start();
  // Wakes the thread, writes what is kept and waits for it to end. Safe to call twice.
  void stop();

  // Takes the writer lock when it is free and opens the database: true when this recorder may
  // record. tick() does it first.
  bool begin();
  // One period's work, for the thread and for tests that set the clocks: takes the lock when
  // free, takes a sample, and writes the batch when it is full. True while recording; without
  // the lock, the sample only becomes latest() when sample_without_lock is set.
  bool tick(int64_t wall_ms, double monotonic_s);
  // Writes the kept samples now; false when they could not be written (they stay kept).
  bool flush();
  // Retention now (the thread runs it every retention_every_ms).
  bool retain(int64_t now_ms);

  // Thread-safe views for the commands and for other readers of the live figures.
  bool recording() const;
  // The newest sample taken (what the metrics endpoint serves); nothing before the first.
  std::optional<Sample> latest() const;
  std::vector<Sample> unsaved() const override;
  std::string problem() const override;
  const std::filesystem::path& database() const { return options_.database; }

 private:
  void run();
  std::ostream& log() const;
  bool ensure_store();

  RecorderOptions options_;
  Sampler sampler_;
  std::optional<WriterLock> lock_;
  std::optional<Store> store_;
  bool paused_ = false;             // the last write found the disk full
  std::string reported_failure_;    // the last failure written to the log, said once
  std::string reported_set_aside_;  // why the last sample left out was, said once
  int64_t last_retention_ms_ = 0;
  double now_s_ = 0;        // the monotonic clock of the current period
  double reopen_at_s_ = 0;  // no opening of the file before then (a newer schema found)

  mutable std::mutex mutex_;  // guards the fields below, read by other threads
  std::vector<Sample> unsaved_;
  std::optional<Sample> latest_;
  std::string problem_;
  bool recording_ = false;

  std::mutex wake_mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qv::history
