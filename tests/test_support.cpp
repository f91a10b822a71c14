#include "test_support.hpp"

#include <unistd.h>

#include <cstdlib>
#include <future>

namespace qvtest {

std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(QV_FIXTURES) / name;
}

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qvtest-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  if (made == nullptr) std::abort();
  path = made;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path, ec);
}

Reply call(const std::string& cmd, const qv::Json& args, const std::filesystem::path& root) {
  asio::thread_pool pool(2);
  std::promise<std::pair<uint32_t, std::string>> answer;
  qv::Dispatcher dispatcher(qv::command_table(), {qv::SysRoot(root), pool.get_executor()},
                            [&answer](uint32_t id, std::string text) {
                              answer.set_value({id, std::move(text)});
                            });
  qv::Json message = {{"cmd", cmd}, {"callback", 1}, {"error", 2}};
  for (auto& [key, value] : args.items()) message[key] = value;
  dispatcher.handle(message.dump());
  auto [id, text] = answer.get_future().get();
  pool.join();
  return {id == 1, qv::Json::parse(text)};
}

}  // namespace qvtest
