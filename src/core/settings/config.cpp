// The settings file: where it lives, its text form, and reading and writing it whole.
#include "settings/config.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "system/text.hpp"

namespace qv {

namespace {

// ---- location ----

std::optional<std::string> passwd_home() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buf(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
  struct passwd entry {};
  struct passwd* found = nullptr;
  while (::getpwuid_r(::geteuid(), &entry, buf.data(), buf.size(), &found) == ERANGE) {
    buf.resize(buf.size() * 2);
  }
  if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

std::atomic<PasswdHomeLookup> passwd_home_lookup{&passwd_home};

// ---- the file form ----

// The defaults, one "key=value\n" line per field, assembled at compile time.
#define QV_DEFAULT_LINE(name, type, dflt) #name "=" dflt "\n"
constexpr char kDefaultText[] = QV_ALL_FIELDS(QV_DEFAULT_LINE);
#undef QV_DEFAULT_LINE
static_assert(sizeof kDefaultText - 1 == 1734, "the default settings text is 1,734 bytes");

void append_value(std::string& out, Period value) {
  out += std::to_string(value);
}
void append_value(std::string& out, const Text& value) {
  out += value;
}
void append_value(std::string& out, const List& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += items[i];
  }
}

// Stores a value read from the file; gives the number parser's text for a bad period.
Failure assign_value(Period& field, std::string_view value) {
  ParsedU64 parsed = parse_u64(value, UINT32_MAX);
  if (!parsed.value) return parsed.error;
  field = static_cast<Period>(*parsed.value);
  return std::nullopt;
}
Failure assign_value(Text& field, std::string_view value) {
  field.assign(value);
  return std::nullopt;
}
Failure assign_value(List& field, std::string_view value) {
  // Cut at every comma; empty items stay, so an empty value is one empty item.
  field.clear();
  size_t start = 0;
  while (true) {
    size_t comma = value.find(',', start);
    field.emplace_back(value.substr(start, comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return std::nullopt;
}

// Length of the Unicode white-space character that starts `s`, or 0 (s is valid UTF-8).
size_t leading_space(std::string_view s) {
  if (s.empty()) return 0;
  auto c = static_cast<unsigned char>(s[0]);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  auto b = [&s](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  if (c == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;  // U+0085, U+00A0
  if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;    // U+1680
  if (c == 0xE2 && b(1) == 0x80 && (b(2) <= 0x8A || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF)) {
    return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
  }
  if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
  return 0;
}

// Trims white space in the Unicode sense at both ends of valid UTF-8 text.
std::string_view trim_unicode(std::string_view s) {
  while (size_t n = leading_space(s)) s.remove_prefix(n);
  while (!s.empty()) {
    // Find where the last character starts, and drop it if it is white space.
    size_t start = s.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::string_view last = s.substr(start);
    if (leading_space(last) != last.size()) break;
    s.remove_suffix(last.size());
  }
  return s;
}

// Applies one line (without its line feed) to the record.
Failure apply_line(ConfigData& data, std::string_view raw) {
  if (!is_valid_utf8(raw)) return "stream did not contain valid UTF-8";
  std::string_view line = trim_unicode(raw);
  if (line.empty() || line.front() == '#') return std::nullopt;
  size_t eq = line.find('=');
  if (eq == std::string_view::npos || line.find('=', eq + 1) != std::string_view::npos) {
    return "Invalid format in config file";
  }
  std::string_view key = line.substr(0, eq);
  std::string_view value = line.substr(eq + 1);
  Failure result = "Unknown key: " + std::string(key);
  visit_fields(data, [&](const char* name, auto& field) {
    if (key == name) result = assign_value(field, value);
  });
  return result;
}

// ---- small file helpers over file descriptors, so every failure keeps its errno ----

std::string errno_text() {
  return os_error_text(errno);
}

Failure write_fully(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_text();
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return std::nullopt;
}

}  // namespace

PasswdHomeLookup set_passwd_home_lookup(PasswdHomeLookup lookup) {
  return passwd_home_lookup.exchange(lookup);
}

std::optional<std::filesystem::path> config_directory() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg);
  std::optional<std::string> home;
  const char* home_env = std::getenv("HOME");
  if (home_env != nullptr && home_env[0] != '\0') {
    home = home_env;
  } else {
    home = passwd_home_lookup.load()();
  }
  if (!home || home->empty()) return std::nullopt;
  return std::filesystem::path(*home) / ".config";
}

Expected<std::filesystem::path> config_dir() {
  auto base = config_directory();
  if (!base) return Expected<std::filesystem::path>::fail(kNoConfigDir);
  return {*base / "quorvane", {}};
}

Expected<std::filesystem::path> config_file() {
  auto dir = config_dir();
  if (!dir.value) return dir;
  return {*dir.value / "quorvane.conf", {}};
}

std::string config_text(const ConfigData& data) {
  std::string out;
  out.reserve(2048);
  visit_fields(data, [&out](const char* name, const auto& value) {
    out += name;
    out += '=';
    append_value(out, value);
    out += '\n';
  });
  return out;
}

const std::string& default_config_text() {
  static const std::string text(kDefaultText, sizeof kDefaultText - 1);
  return text;
}

Expected<ConfigData> parse_configs(std::string_view text) {
  ConfigData data;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (Failure problem = apply_line(data, text.substr(start, end - start))) {
      return Expected<ConfigData>::fail(*problem);
    }
    start = end + 1;
  }
  return {std::move(data), {}};
}

Failure create_config() {
  auto dir = config_dir();
  if (!dir.value) return dir.error;
  struct stat st {};
  if (::stat(dir.value->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    // One level only: the configuration directory itself is never created.
    if (::mkdir(dir.value->c_str(), 0777) != 0) return errno_text();
  }
  std::filesystem::path file = *dir.value / "quorvane.conf";
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno_text();
    ::close(fd);
    return default_config();
  }
  if (st.st_size == 0) return default_config();
  return std::nullopt;  // a non-empty file is left alone, whatever it holds
}

Failure default_config() {
  auto file = config_file();
  if (!file.value) return file.error;
  int fd = ::open(file.value->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno_text();
  Failure failed = write_fully(fd, default_config_text());
  if (::close(fd) != 0 && !failed) failed = errno_text();
  return failed;
}

Expected<ConfigData> read_all_configs() {
  auto file = config_file();
  if (!file.value) return Expected<ConfigData>::fail(file.error);
  int fd = ::open(file.value->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Expected<ConfigData>::fail(errno_text());
  std::string text;
  char buf[8192];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string problem = errno_text();  // for example "Is a directory"
      ::close(fd);
      return Expected<ConfigData>::fail(problem);
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return parse_configs(text);
}

Failure write_all_configs(const ConfigData& data) {
  auto file = config_file();
  if (!file.value) return file.error;
  std::filesystem::path tmp = *file.value;
  tmp.replace_extension("tmp");

  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno_text();
  // Flush to disk before the rename: after a power loss the settings file is then the old or
  // the new content, never an empty file.
  Failure failed = write_fully(fd, config_text(data));
  if (!failed && ::fsync(fd) != 0) failed = errno_text();
  if (::close(fd) != 0 && !failed) failed = errno_text();
  if (!failed && ::rename(tmp.c_str(), file.value->c_str()) != 0) failed = errno_text();
  // A failed write leaves the settings file untouched and no temporary file behind.
  if (failed) ::unlink(tmp.c_str());
  return failed;
}

}  // namespace qv
