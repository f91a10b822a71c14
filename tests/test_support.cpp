/*
 * Implements the shared test helpers: fixture paths under QV_FIXTURES, temporary directories
 * removed with their contents, a thread-safe reply collector, message parsing that fails the
 * running test on bad text, and a one-shot call that runs one message through a dispatcher on its
 * own two-thread pool and returns the parsed reply.
 */
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>

namespace qvtest {

std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(QV_FIXTURES) / name;
}

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qvtest-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  // A directory that cannot be made ends the whole test process.
  if (made == nullptr) std::abort();
  path = made;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // Owner permissions are added back first so that remove_all can descend into folders a test left
  // unreadable or unwritable; errors are ignored through ec.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path, ec);
}

qv::ReplySink Replies::sink() {
  // A second reply on the same identifier replaces the first, and every waiter is woken.
  return [this](uint32_t id, std::string text) {
    std::lock_guard lock(m);
    by_id[id] = std::move(text);
    cv.notify_all();
  };
}

std::string Replies::wait(uint32_t id) {
  std::unique_lock lock(m);
  // After 10 s without the identifier this falls through and answers "(no reply)".
  cv.wait_for(lock, std::chrono::seconds(10), [&] { return by_id.count(id) > 0; });
  return by_id.count(id) ? by_id[id] : "(no reply)";
}

size_t Replies::count() {
  std::lock_guard lock(m);
  return by_id.size();
}

qv::Message message(std::string_view text) {
  std::string problem;
  auto read = qv::parse_message(text, problem);
  EXPECT_TRUE(read) << text << ": " << problem;
  return read ? std::move(*read) : qv::Message{};
}

Reply call(const std::string& cmd, const qv::Json& args, const std::filesystem::path& root) {
  asio::thread_pool pool(2);
  std::promise<std::pair<uint32_t, std::string>> answer;
  qv::Dispatcher dispatcher(qv::core_commands(), {qv::SysRoot(root), pool.get_executor()},
                            [&answer](uint32_t id, std::string text) {
                              answer.set_value({id, std::move(text)});
                            });
  dispatcher.handle(qv::Message{cmd, 1, 2, args});
  auto [id, text] = answer.get_future().get();
  // Joining waits for the pool's queued work before the dispatcher and pool are destroyed.
  pool.join();
  return {id == 1, qv::Json::parse(text)};
}

}  // namespace qvtest
