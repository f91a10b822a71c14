/*
 * Answers the two network commands from the interface counters. get_interfaces lists the selected
 * interface names. get_network takes one reading, waits one second on a timer without holding a
 * worker, and reads again, so each interface's delta covers that second.
 */
#include "network/commands.hpp"

#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>

#include "network/interfaces.hpp"
#include "network/network.hpp"

namespace qv {

asio::awaitable<Outcome> get_interfaces_command(Json, CommandEnv env) {
  auto list = NetworkInterfaces::read(env.root);
  list.refresh(env.root);
  Json names = Json::array();
  for (auto& name : listed_interfaces(list)) names.push_back(std::move(name));
  co_return Outcome::ok(std::move(names));
}

asio::awaitable<Outcome> get_network_command(Json, CommandEnv env) {
  auto list = NetworkInterfaces::read(env.root);
  // The window is the nominal second; the worker is free while the timer runs.
  asio::steady_timer timer(env.executor, std::chrono::seconds(1));
  co_await timer.async_wait(asio::use_awaitable);
  // The refresh turns the first reading into the previous values, so transmitted() and received()
  // count only the bytes of the timed second.
  list.refresh(env.root);
  Json records = Json::array();
  for (const auto& n : network_records(list)) records.push_back(to_json(n));
  co_return Outcome::ok(std::move(records));
}

}  // namespace qv
