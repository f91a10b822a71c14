#include "history/recorder.hpp"

#include <chrono>
#include <iostream>

#include "history/paths.hpp"
#include "history/time_text.hpp"

namespace qv::history {

namespace {

int64_t wall_clock_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

double monotonic_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// How long a file of a newer schema is left alone before it is looked at again.
constexpr double kNewerSchemaRetrySeconds = 60;

}  // namespace

Recorder::Recorder(RecorderOptions options)
    : options_(std::move(options)),
      sampler_(options_.root, options_.readings, options_.reading_age) {}

Recorder::~Recorder() {
  stop();
}

std::ostream& Recorder::log() const {
  return options_.log ? *options_.log : std::cerr;
}

void Recorder::start() {
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { run(); });
}

void Recorder::stop() {
  {
    std::lock_guard guard(wake_mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (lock_) flush();
}

void Recorder::run() {
  auto next = std::chrono::steady_clock::now();
  while (true) {
    tick(wall_clock_ms(), monotonic_seconds());
    next += std::chrono::milliseconds(options_.period_ms);
    // A machine that slept, or a very slow period, starts counting again from now.
    auto now = std::chrono::steady_clock::now();
    if (next < now) next = now + std::chrono::milliseconds(options_.period_ms);
    std::unique_lock guard(wake_mutex_);
    if (wake_.wait_until(guard, next, [this] { return stopping_; })) return;
  }
}

bool Recorder::ensure_store() {
  if (store_) return true;
  // A newer program's file stays newer: it is looked at again only now and then.
  if (now_s_ < reopen_at_s_) return false;
  std::string error;
  std::string note;
  bool newer = false;
  store_ = Store::open(options_.database, true, error, &note, &newer);
  if (!note.empty()) log() << "quorvane: " << note << '\n';
  if (newer) reopen_at_s_ = now_s_ + kNewerSchemaRetrySeconds;
  std::lock_guard guard(mutex_);
  if (!store_) {
    problem_ = "the history cannot be recorded: " + error;
    return false;
  }
  problem_.clear();
  return true;
}

bool Recorder::begin() {
  if (!lock_) {
    std::string error;
    std::error_code ec;
    const auto dir = options_.database.parent_path();
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      error = "cannot create " + dir.string() + ": " + ec.message();
    } else {
      lock_ = WriterLock::try_take(lock_path_for(options_.database), options_.role, error);
    }
    {
      std::lock_guard guard(mutex_);
      problem_ = error.empty() ? std::string() : "the history cannot be recorded: " + error;
    }
    if (!lock_) {
      std::lock_guard guard(mutex_);
      recording_ = false;
      return false;
    }
  }
  if (!ensure_store()) {
    // Nothing can be written (a read-only directory): the lock goes back, so that a recorder
    // that can write may take it, and the next period tries again.
    lock_.reset();
    std::lock_guard guard(mutex_);
    recording_ = false;
    return false;
  }
  return true;
}

bool Recorder::tick(int64_t wall_ms, double monotonic_s) {
  now_s_ = monotonic_s;
  if (!begin()) {
    if (options_.sample_without_lock) {
      if (auto sample = sampler_.take(wall_ms, monotonic_s)) {
        std::lock_guard guard(mutex_);
        latest_ = std::move(*sample);
      }
    }
    return false;
  }
  auto sample = sampler_.take(wall_ms, monotonic_s);
  size_t kept = 0;
  {
    std::lock_guard guard(mutex_);
    recording_ = true;
    // An instant whose every read failed (the root gone for a moment) has nothing to store.
    if (sample && !sample->machine.empty()) {
      latest_ = *sample;
      unsaved_.push_back(std::move(*sample));
      if (unsaved_.size() > options_.max_unsaved) {
        unsaved_.erase(
            unsaved_.begin(),
            unsaved_.begin() + static_cast<std::ptrdiff_t>(unsaved_.size() - options_.max_unsaved));
      }
    }
    kept = unsaved_.size();
  }
  if (kept >= options_.batch) flush();
  if (wall_ms - last_retention_ms_ >= options_.retention_every_ms) {
    last_retention_ms_ = wall_ms;
    retain(wall_ms);
  }
  return true;
}

bool Recorder::flush() {
  if (!store_) return false;
  if (store_->moved()) {
    // Deleted or renamed while recording: what it would keep would be lost with it. A new file
    // takes the samples not yet written (and a new lock file, when that went too).
    log() << "quorvane: the history file " << options_.database.string()
          << " was deleted or moved; recording goes on in a new one\n";
    store_.reset();
    if (lock_ && !lock_->names(lock_path_for(options_.database))) lock_.reset();
    if (!begin()) return false;
  }
  std::vector<Sample> batch;
  {
    std::lock_guard guard(mutex_);
    batch = unsaved_;
  }
  if (batch.empty()) return true;
  WriteResult result = store_->write(batch);
  if (result == WriteResult::Ok) {
    {
      std::lock_guard guard(mutex_);
      // Samples taken meanwhile (none on this thread) stay kept for the next batch.
      unsaved_.erase(unsaved_.begin(),
                     unsaved_.begin() + static_cast<std::ptrdiff_t>(batch.size()));
    }
    if (paused_) log() << "quorvane: history recording resumed\n";
    paused_ = false;
    reported_failure_.clear();
    // A sample the database refused is dropped, the rest written; each cause is said once.
    for (const auto& left : store_->set_aside()) {
      if (left.cause == reported_set_aside_) continue;
      log() << "quorvane: a sample of " << local_time_text(left.time_ms)
            << " was left out of the history: " << left.cause << '\n';
      reported_set_aside_ = left.cause;
    }
    return true;
  }
  std::string error = store_->error();
  if (result == WriteResult::Full) {
    if (!paused_) {
      log() << "quorvane: history recording paused: the disk is full (" << error
            << "); it resumes when there is space again\n";
    }
    paused_ = true;
    return false;
  }
  // A damaged file: closed, then opened again at the next period, which moves it aside and
  // starts a new one.
  if (result == WriteResult::Damaged) store_.reset();
  if (reported_failure_ != error) {
    log() << "quorvane: cannot write the history: " << error << '\n';
    reported_failure_ = error;
  }
  return false;
}

bool Recorder::retain(int64_t now_ms) {
  if (!store_) return false;
  return store_->apply_retention(now_ms, options_.full_ms, options_.keep_ms, options_.max_bytes);
}

bool Recorder::recording() const {
  std::lock_guard guard(mutex_);
  return recording_;
}

std::optional<Sample> Recorder::latest() const {
  std::lock_guard guard(mutex_);
  return latest_;
}

std::vector<Sample> Recorder::unsaved() const {
  std::lock_guard guard(mutex_);
  return unsaved_;
}

std::string Recorder::problem() const {
  std::lock_guard guard(mutex_);
  return problem_;
}

}  // namespace qv::history
