#pragma once
// Helpers shared by the native tests: a dispatcher that collects replies, fixture paths and
// scratch directories.
#include <asio/thread_pool.hpp>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "protocol/dispatcher.hpp"

namespace qvtest {

std::filesystem::path fixture(const std::string& name);

// A fresh empty directory under the system's temporary directory, removed by the destructor.
struct ScratchDir {
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::filesystem::path path;
};

struct Reply {
  bool ok = false;  // answered on the callback identifier
  qv::Json value;   // the parsed reply value
};

// Replies from any thread, kept by identifier.
struct Replies {
  std::mutex m;
  std::condition_variable cv;
  std::map<uint32_t, std::string> by_id;
  qv::ReplySink sink();
  // The reply on `id`, waiting up to 10 s for it.
  std::string wait(uint32_t id);
  size_t count();
};

// The message of `text`, read as the window's router reads it; a test fails on a text that is not
// one.
qv::Message message(std::string_view text);

// Sends one message through a dispatcher with the real command table and waits for its reply.
// `root` re-roots the kernel files.
Reply call(const std::string& cmd, const qv::Json& args = qv::Json::object(),
           const std::filesystem::path& root = "/");

}  // namespace qvtest
