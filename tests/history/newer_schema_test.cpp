// A history file written by a newer program: refused from its version alone, never checked
// whole nor moved aside, and looked at again only now and then.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "history/recorder.hpp"
#include "history/store.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace qv::history;

// A file of schema version 99 with samples (about 30 pages), four of whose pages past the schema
// are overwritten: a whole check would find it damaged.
void write_newer_damaged_file(const fs::path& path) {
  {
    std::string error;
    auto store = Store::open(path, true, error);
    ASSERT_TRUE(store) << error;
    std::vector<Sample> batch;
    for (int i = 0; i < 300; ++i) {
      Sample s;
      s.time_ms = 1'000'000 + i * 2000;
      s.machine = {{"cpu", 1.0 * i}, {"memory/used", 1e9}};
      s.processes.resize(1);
      s.processes[0].command = std::to_string(i) + std::string(300, 'c');
      batch.push_back(std::move(s));
    }
    ASSERT_EQ(store->write(batch), WriteResult::Ok);
    ASSERT_EQ(store->database().exec("PRAGMA user_version = 99"), SQLITE_OK);
    store->database().exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(4096 * 4);
  std::string garbage(4096 * 4, '\x5a');
  file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(HistoryNewerSchema, RefusedFromItsVersionAloneAndLeftAsItIs) {
  qvtest::ScratchDir scratch;
  const auto path = scratch.path / "h.sqlite";
  write_newer_damaged_file(path);
  const std::string before = bytes_of(path);
  for (bool writable : {true, false}) {
    std::string error;
    bool newer = false;
    EXPECT_FALSE(Store::open(path, writable, error, nullptr, &newer)) << writable;
    EXPECT_TRUE(newer) << writable;
    EXPECT_EQ(error, "the history file has schema version 99, newer than this program's " +
                         std::to_string(kSchemaVersion));
  }
  EXPECT_EQ(bytes_of(path), before);
  for (const auto& entry : fs::directory_iterator(scratch.path)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("h.sqlite.damaged")) << entry.path();
  }
}

TEST(HistoryNewerSchema, TheRecorderLooksAgainOnceAMinute) {
  qvtest::ScratchDir scratch;
  std::ostringstream log;
  RecorderOptions options{.root = qv::SysRoot(qvtest::fixture("machine-full")),
                          .database = scratch.path / "h.sqlite"};
  options.log = &log;
  write_newer_damaged_file(options.database);
  Recorder recorder(options);
  EXPECT_FALSE(recorder.tick(2000, 2));
  EXPECT_NE(recorder.problem().find("schema version 99"), std::string::npos) << recorder.problem();
  // The newer program's file goes; this recorder notices at its next look, not before.
  fs::remove(options.database);
  for (double at : {4.0, 30.0, 61.0}) {
    EXPECT_FALSE(recorder.tick(static_cast<int64_t>(at * 1000), at)) << at;
  }
  EXPECT_TRUE(recorder.tick(63000, 63));
  EXPECT_EQ(recorder.problem(), "");
  EXPECT_EQ(log.str(), "");
}

}  // namespace
