/*
 * Answers get_process_groups from one reading of the process groups under the command's root.
 */
#include "groups/commands.hpp"

#include "groups/process_groups.hpp"

namespace qv {

asio::awaitable<Outcome> get_process_groups_command(Json, CommandEnv env) {
  co_return Outcome::ok(groups::to_json(groups::read_process_groups(env.root)));
}

}  // namespace qv
