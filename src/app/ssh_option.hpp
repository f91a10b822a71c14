#pragma once
// `quorvane --ssh [user@]host[:port]`: the window shows another machine, whose data commands run
// in `quorvane-call --serve` there, reached with the user's own ssh.
#include <glib.h>

#include <optional>

#include "remote/ssh_target.hpp"

namespace qv::app {

// Reads the option's value from GApplication's options: -1 to go on and open the window, or 2
// (with the reason on standard error) when the value is not [user@]host[:port].
int read_ssh_option(GVariantDict* options);

// The target read by read_ssh_option, or nothing for the local machine.
const std::optional<remote::SshTarget>& ssh_target();

}  // namespace qv::app
