/*
 * Samples /proc/diskstats twice one second apart, gathering the disk layout in between, then turns
 * the sector differences into speeds, adds mount usage and returns each disk as JSON. An error
 * from either read ends the command with that read's error text.
 */
#include "storage/commands.hpp"

#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>

#include "storage/disk.hpp"
#include "storage/disk_layout.hpp"
#include "storage/mounts.hpp"
#include "system/sysroot_links.hpp"

namespace qv {

asio::awaitable<Outcome> get_disks_command(Json, CommandEnv env) {
  std::string error;
  auto first = read_diskstats(env.root, error);
  if (!first) co_return Outcome::error(error);
  auto disks = get_disk_partition_info(env.root);

  // The window is the nominal second; the worker is free while the timer runs.
  asio::steady_timer timer(env.executor, std::chrono::seconds(1));
  co_await timer.async_wait(asio::use_awaitable);

  auto second = read_diskstats(env.root, error);
  if (!second) co_return Outcome::error(error);
  // Because the window is one second, the raw byte difference already serves as the per-second
  // speed.
  apply_disk_stats(disks, *first, *second);
  apply_mounts(disks, read_mounted_file_systems(env.root),
               [&env](std::string_view path) { return resolve_in_root(env.root, path); });

  Json result = Json::array();
  for (const auto& d : disks) result.push_back(to_json(d));
  co_return Outcome::ok(std::move(result));
}

}  // namespace qv
