// The settings commands. None keeps anything in memory: each reads the settings file afresh and
// writes every change before it answers.
#include "settings/commands.hpp"

#include <mutex>

#include "settings/config.hpp"
#include "settings/decode.hpp"

namespace qv {

namespace {

// One lock for every settings command of the process. A section write reads, changes and
// writes the whole file; holding the lock across the three steps means no write reverts a
// change another command has already written, and only one writer uses quorvane.tmp at a time.
// get_configs takes it too, so it never sees set_default_config's file half rewritten.
std::mutex settings_lock;

Outcome get_configs(const Json&) {
  std::lock_guard lock(settings_lock);
  Expected<ConfigData> read = read_all_configs();
  if (!read.value) return Outcome::error(read.error);
  return Outcome::ok(to_json(*read.value));
}

template <class Section>
Outcome set_section(const Json& arg) {
  Section section;
  if (Failure problem = decode_record(arg, section)) return Outcome::bad_args(*problem);
  std::lock_guard lock(settings_lock);
  Expected<ConfigData> read = read_all_configs();
  if (!read.value) return Outcome::error(read.error);
  apply_section(*read.value, section);
  if (Failure failed = write_all_configs(*read.value)) return Outcome::error(*failed);
  return Outcome::ok(nullptr);
}

Outcome set_default(const Json&) {
  std::lock_guard lock(settings_lock);
  if (Failure failed = default_config()) return Outcome::error(*failed);
  return Outcome::ok(nullptr);
}

}  // namespace

// The settings commands do their file work without suspending; the task only carries the
// outcome back to the dispatcher.
asio::awaitable<Outcome> get_configs_command(Json arg, CommandEnv) {
  co_return get_configs(arg);
}
asio::awaitable<Outcome> set_processes_configs_command(Json arg, CommandEnv) {
  co_return set_section<PorcessesConfig>(arg);
}
asio::awaitable<Outcome> set_performance_configs_command(Json arg, CommandEnv) {
  co_return set_section<PerformanceConfig>(arg);
}
asio::awaitable<Outcome> set_sensors_configs_command(Json arg, CommandEnv) {
  co_return set_section<SensorsConfig>(arg);
}
asio::awaitable<Outcome> set_disks_configs_command(Json arg, CommandEnv) {
  co_return set_section<DisksConfig>(arg);
}
asio::awaitable<Outcome> set_navbar_configs_command(Json arg, CommandEnv) {
  co_return set_section<NavbarConfig>(arg);
}
asio::awaitable<Outcome> set_heatbar_configs_command(Json arg, CommandEnv) {
  co_return set_section<HeatbarConfig>(arg);
}
asio::awaitable<Outcome> set_language_config_command(Json arg, CommandEnv) {
  co_return set_section<LanguageConfig>(arg);
}
asio::awaitable<Outcome> set_default_config_command(Json arg, CommandEnv) {
  co_return set_default(arg);
}

}  // namespace qv
