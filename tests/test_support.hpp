#pragma once
// Helpers shared by the native tests: a dispatcher that collects replies, fixture paths and
// scratch directories.
#include <asio/thread_pool.hpp>
#include <filesystem>
#include <string>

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

// Sends one message through a dispatcher with the real command table and waits for its reply.
// `root` re-roots the kernel files.
Reply call(const std::string& cmd, const qv::Json& args = qv::Json::object(),
           const std::filesystem::path& root = "/");

}  // namespace qvtest
