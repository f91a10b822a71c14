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

// The settings commands do their file work without suspending; the task only carries the
// outcome back to the dispatcher.
template <Outcome (*run)(const Json&)>
asio::awaitable<Outcome> as_task(Json arg, CommandEnv) {
  co_return run(arg);
}

void add(CommandTable& table, const char* name, const char* arg_key, WorkerHandler handler) {
  table.push_back({name, Runs::Worker, arg_key, {}, std::move(handler)});
}

}  // namespace

void add_config_commands(CommandTable& table) {
  add(table, "get_configs", "", as_task<get_configs>);
  add(table, "set_processes_configs", "configs", as_task<set_section<PorcessesConfig>>);
  add(table, "set_performance_configs", "configs", as_task<set_section<PerformanceConfig>>);
  add(table, "set_sensors_configs", "configs", as_task<set_section<SensorsConfig>>);
  add(table, "set_disks_configs", "configs", as_task<set_section<DisksConfig>>);
  add(table, "set_navbar_configs", "configs", as_task<set_section<NavbarConfig>>);
  add(table, "set_heatbar_configs", "configs", as_task<set_section<HeatbarConfig>>);
  add(table, "set_language_config", "configs", as_task<set_section<LanguageConfig>>);
  add(table, "set_default_config", "", as_task<set_default>);
}

}  // namespace qv
