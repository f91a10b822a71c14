// Faults of the history's storage, caused for real: a writer killed with SIGKILL, a full file
// system (a small tmpfs), a damaged file, a read-only directory (a tmpfs mounted read-only).
// Mounting needs CAP_SYS_ADMIN; where it is refused those two cases are skipped and say why.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "history/paths.hpp"
#include "history/readers.hpp"
#include "history/recorder.hpp"
#include "history/store.hpp"
#include "history/writer_lock.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace qv::history;

Sample numbered_sample(int64_t i) {
  Sample s;
  s.time_ms = 1'000'000 + i * 2000;
  s.machine = {{"cpu", static_cast<double>(i % 100)}, {"memory/used", 5e9}};
  for (uint32_t p = 0; p < 20; ++p) {
    s.processes.push_back({.pid = p + 1,
                           .start_time = 1,
                           .name = "proc" + std::to_string(p),
                           .user = "root",
                           .command = std::string(200, 'x') + std::to_string(i),
                           .cpu = 1,
                           .memory = 1,
                           .read = 0,
                           .write = 0});
  }
  return s;
}

// A recorder of the machine under `root` into `database`, `batch` samples a write, its lines in
// `log`, whose periods the test runs, 2 s apart on both clocks.
struct Ticked {
  RecorderOptions options;
  Recorder recorder;
  double clock = 0;
  Ticked(const fs::path& root, const fs::path& database, size_t batch, std::ostream& log)
      : options{.root = qv::SysRoot(root), .database = database, .batch = batch, .log = &log},
        recorder(options) {}
  bool tick() {
    clock += 2;
    return recorder.tick(static_cast<int64_t>(clock * 1000), clock);
  }
};

// A tmpfs mounted on a fresh directory for the test's life.
struct Tmpfs {
  fs::path dir;
  bool mounted = false;
  std::string why;
  Tmpfs(const fs::path& at, const char* options) : dir(at) {
    fs::create_directories(dir);
    mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options) == 0;
    if (!mounted) why = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
  }
  bool remount_read_only() {
    return ::mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  ~Tmpfs() {
    if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
  }
};

TEST(HistoryFaults, KilledMidWriteKeepsEveryCommittedBatch) {
  for (int kill_after : {1, 4, 9}) {
    qvtest::ScratchDir scratch;
    auto path = scratch.path / "h.sqlite";
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The writer: batches of 10 samples, one transaction each, without end; after each
      // commit it says how many batches are in.
      ::close(report[0]);
      std::string error;
      auto store = Store::open(path, true, error);
      if (!store) ::_exit(3);
      for (int64_t batch = 0;; ++batch) {
        std::vector<Sample> samples;
        for (int64_t i = 0; i < 10; ++i) samples.push_back(numbered_sample(batch * 10 + i));
        if (store->write(samples) != WriteResult::Ok) ::_exit(4);
        int32_t done = static_cast<int32_t>(batch + 1);
        if (::write(report[1], &done, sizeof done) != sizeof done) ::_exit(5);
      }
    }
    ::close(report[1]);
    int32_t committed = 0;
    while (committed < kill_after) {
      ASSERT_EQ(::read(report[0], &committed, sizeof committed),
                static_cast<ssize_t>(sizeof committed));
    }
    ::kill(child, SIGKILL);  // the writer is inside its next batch by now
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(report[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    std::string error;
    auto store = Store::open(path, false, error);
    ASSERT_TRUE(store) << error;
    Statement check = store->database().prepare("PRAGMA integrity_check");
    ASSERT_EQ(check.step(), SQLITE_ROW);
    EXPECT_EQ(check.column_text(0), "ok");
    // Whole batches only, every one reported committed among them, none half-written.
    auto count = store->database().query_int("SELECT count(*) FROM samples").value_or(-1);
    EXPECT_EQ(count % 10, 0) << count;
    EXPECT_GE(count, committed * 10);
    EXPECT_EQ(store->database().query_int("SELECT count(*) FROM process_samples"), count * 20);
    EXPECT_EQ(store->newest(), 1'000'000 + (count - 1) * 2000);
  }
}

TEST(HistoryFaults, FullDiskPausesWithOneLineAndResumes) {
  qvtest::ScratchDir scratch;
  Tmpfs disk(scratch.path / "disk", "size=2m");
  if (!disk.mounted) GTEST_SKIP() << disk.why;
  std::ostringstream log;
  Ticked ticked(qvtest::fixture("machine-full"), disk.dir / "state/h.sqlite", 1, log);
  const RecorderOptions& options = ticked.options;
  Recorder& recorder = ticked.recorder;
  auto tick = [&ticked] { return ticked.tick(); };
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(tick());
  ASSERT_TRUE(recorder.unsaved().empty()) << log.str();

  // Fill the file system to the last byte.
  fs::path filler = disk.dir / "filler";
  {
    std::ofstream out(filler, std::ios::binary);
    std::string block(4096, 'f');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  for (int i = 0; i < 40 && recorder.unsaved().size() < 20; ++i) tick();
  EXPECT_GE(recorder.unsaved().size(), 20u) << "the writes did not fail: " << log.str();
  EXPECT_TRUE(recorder.recording());
  // Exactly one line while the disk stays full.
  std::string paused = log.str();
  EXPECT_EQ(std::count(paused.begin(), paused.end(), '\n'), 1) << paused;
  EXPECT_NE(paused.find("paused"), std::string::npos) << paused;

  const auto kept = recorder.unsaved().size();
  fs::remove(filler);
  ASSERT_TRUE(tick());
  EXPECT_TRUE(recorder.unsaved().empty());
  EXPECT_NE(log.str().find("resumed"), std::string::npos) << log.str();
  // Every sample kept during the pause was written.
  HistorySource source{options.database, nullptr};
  std::string error;
  auto store = Store::open(options.database, false, error);
  ASSERT_TRUE(store) << error;
  EXPECT_GE(store->database().query_int("SELECT count(*) FROM samples").value_or(0),
            static_cast<int64_t>(kept) + 3);
}

TEST(HistoryFaults, DamagedFileIsMovedAsideNeverDeleted) {
  qvtest::ScratchDir scratch;
  auto path = scratch.path / "h.sqlite";
  struct Damage {
    const char* what;
    std::function<void()> make;
  } damages[] = {
      {"not a database at all", [&] { std::ofstream(path) << std::string(8192, 'z'); }},
      {"a database whose pages were overwritten",
       [&] {
         {
           std::string error;
           auto store = Store::open(path, true, error);
           std::vector<Sample> batch;
           for (int i = 0; i < 200; ++i) batch.push_back(numbered_sample(i));
           ASSERT_EQ(store->write(batch), WriteResult::Ok);
           store->database().exec("PRAGMA wal_checkpoint(TRUNCATE)");
         }
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(4096 * 3);
         std::string garbage(4096 * 4, '\x5a');
         file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
       }},
  };
  for (const auto& damage : damages) {
    for (const auto& entry : fs::directory_iterator(scratch.path)) fs::remove_all(entry.path());
    damage.make();
    std::string damaged_bytes;
    {
      std::ifstream in(path, std::ios::binary);
      damaged_bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string error;
    std::string note;
    auto store = Store::open(path, true, error, &note);
    ASSERT_TRUE(store) << damage.what << ": " << error;
    EXPECT_NE(note.find("moved to"), std::string::npos) << damage.what;
    // The damaged file sits beside the new one under a time-stamped name, byte for byte.
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(scratch.path)) {
      auto name = entry.path().filename().string();
      if (name.starts_with("h.sqlite.damaged-") && !name.ends_with("-wal") &&
          !name.ends_with("-shm")) {
        aside.push_back(entry.path());
      }
    }
    ASSERT_EQ(aside.size(), 1u) << damage.what;
    std::ifstream in(aside[0], std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, damaged_bytes) << damage.what;
    // And the new file works.
    EXPECT_EQ(store->write({numbered_sample(0)}), WriteResult::Ok) << damage.what;
  }
}

TEST(HistoryFaults, ReadOnlyDirectoryMeansNoHistoryAndSaysSo) {
  qvtest::ScratchDir scratch;
  Tmpfs disk(scratch.path / "ro", "size=1m");
  if (!disk.mounted) GTEST_SKIP() << disk.why;
  fs::create_directories(disk.dir / "quorvane");
  ASSERT_TRUE(disk.remount_read_only()) << std::strerror(errno);
  RecorderOptions options{.root = qv::SysRoot(qvtest::fixture("machine-full")),
                          .database = disk.dir / "quorvane/history.sqlite"};
  std::ostringstream log;
  options.log = &log;
  Recorder recorder(options);
  EXPECT_FALSE(recorder.tick(2000, 2));
  EXPECT_FALSE(recorder.recording());
  HistorySource source{options.database, &recorder};
  Span span = read_span(source);
  ASSERT_TRUE(span.problem);
  EXPECT_NE(span.problem->find("cannot be recorded"), std::string::npos) << *span.problem;
  EXPECT_NE(span.problem->find("Read-only file system"), std::string::npos) << *span.problem;
  EXPECT_EQ(span.recorder, "none");
  EXPECT_FALSE(span.oldest);
}

// A batch holding samples the database cannot store (one without machine figures, one whose
// process share is not a number, which SQLite stores as NULL) writes the others and says which
// it left out and why.
TEST(HistoryFaults, SamplesTheDatabaseRefusesAreSetAsideAndTheRestWritten) {
  qvtest::ScratchDir scratch;
  std::string error;
  auto store = Store::open(scratch.path / "h.sqlite", true, error);
  ASSERT_TRUE(store) << error;
  std::vector<Sample> batch;
  for (int i = 0; i < 6; ++i) batch.push_back(numbered_sample(i));
  batch[1].machine.clear();
  batch[4].processes[3].cpu = std::nan("");
  ASSERT_EQ(store->write(batch), WriteResult::Ok) << store->error();
  ASSERT_EQ(store->set_aside().size(), 2u);
  EXPECT_EQ(store->set_aside()[0].time_ms, batch[1].time_ms);
  EXPECT_NE(store->set_aside()[0].cause.find("no figures"), std::string::npos);
  EXPECT_EQ(store->set_aside()[1].time_ms, batch[4].time_ms);
  EXPECT_NE(store->set_aside()[1].cause.find("process_samples.cpu"), std::string::npos)
      << store->set_aside()[1].cause;
  // Nothing of the refused sample stays, not even its first processes.
  Database& db = store->database();
  EXPECT_EQ(db.query_int("SELECT count(*) FROM samples"), 4);
  EXPECT_EQ(db.query_int("SELECT count(*) FROM process_samples"), 4 * 20);
  EXPECT_EQ(
      db.query_int("SELECT count(*) FROM samples WHERE t IN (" + std::to_string(batch[1].time_ms) +
                   "," + std::to_string(batch[4].time_ms) + ")"),
      0);
  // The next write starts clean, and the ids cached before the refusal still hold.
  ASSERT_EQ(store->write({numbered_sample(7)}), WriteResult::Ok);
  EXPECT_TRUE(store->set_aside().empty());
  EXPECT_EQ(db.query_int("SELECT count(*) FROM process_samples p JOIN processes q ON q.id = "
                         "p.process WHERE p.t = " +
                         std::to_string(numbered_sample(7).time_ms)),
            20);
}

// The machine's files gone for one period (the root renamed away): that instant is not kept,
// and the samples around it are written.
TEST(HistoryFaults, AnInstantWithoutFiguresDoesNotStopTheWriting) {
  qvtest::ScratchDir scratch;
  const fs::path root = scratch.path / "root";
  fs::copy(qvtest::fixture("machine-full"), root,
           fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  std::ostringstream log;
  Ticked ticked(root, scratch.path / "h.sqlite", 3, log);
  const RecorderOptions& options = ticked.options;
  Recorder& recorder = ticked.recorder;
  auto tick = [&ticked] { return ticked.tick(); };
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(tick());
  fs::rename(root, scratch.path / "away");
  ASSERT_TRUE(tick());
  fs::rename(scratch.path / "away", root);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(tick());
  EXPECT_TRUE(recorder.unsaved().empty()) << log.str();
  recorder.stop();
  EXPECT_EQ(log.str(), "");
  std::string error;
  auto store = Store::open(options.database, false, error);
  ASSERT_TRUE(store) << error;
  // Seven periods after the priming one, less the one without files.
  EXPECT_EQ(store->database().query_int("SELECT count(*) FROM samples"), 6);
}

// `rm history.sqlite*` while recording: the next write notices that the path names no file
// any more, says so once and goes on in a new file, under a new lock file.
TEST(HistoryFaults, DeletedFileIsStartedAgain) {
  qvtest::ScratchDir scratch;
  std::ostringstream log;
  Ticked ticked(qvtest::fixture("machine-full"), scratch.path / "state/h.sqlite", 2, log);
  const RecorderOptions& options = ticked.options;
  Recorder& recorder = ticked.recorder;
  auto tick = [&ticked] { return ticked.tick(); };
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(tick());
  ASSERT_TRUE(recorder.unsaved().empty()) << log.str();
  const fs::path lock = lock_path_for(options.database);
  for (const auto& entry : fs::directory_iterator(options.database.parent_path())) {
    fs::remove(entry.path());
  }
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(tick());
  recorder.stop();
  const std::string said = log.str();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("deleted or moved"), std::string::npos) << said;
  std::string error;
  auto store = Store::open(options.database, false, error);
  ASSERT_TRUE(store) << error;
  // The four samples taken after the deletion, none lost.
  EXPECT_EQ(store->database().query_int("SELECT count(*) FROM samples"), 4);
  EXPECT_EQ(current_recorder(lock), "window");
}

}  // namespace
