#pragma once
// Helpers for the settings tests: environment variables set for one test and restored after,
// and a temporary configuration directory holding the settings directory.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "test_support.hpp"

namespace qvtest {

// Sets (or, with nullptr, unsets) an environment variable until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

inline std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_text(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// XDG_CONFIG_HOME pointed at a fresh directory for one test.
struct ConfigHome {
  explicit ConfigHome(bool make_settings_dir = true) : xdg("XDG_CONFIG_HOME", home.path.c_str()) {
    if (make_settings_dir) std::filesystem::create_directory(dir());
  }
  std::filesystem::path dir() const { return home.path / "quorvane"; }
  std::filesystem::path file() const { return dir() / "quorvane.conf"; }
  std::filesystem::path tmp() const { return dir() / "quorvane.tmp"; }
  ScratchDir home;
  ScopedEnv xdg;
};

}  // namespace qvtest
