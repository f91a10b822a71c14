#include "ssh_option.hpp"

#include <iostream>
#include <string>

namespace qv::app {

namespace {

// Set once, in handle-local-options, before the window exists; read on the same thread.
std::optional<remote::SshTarget>& target_slot() {
  static std::optional<remote::SshTarget> target;
  return target;
}

}  // namespace

int read_ssh_option(GVariantDict* options) {
  gchar* text = nullptr;
  if (!g_variant_dict_lookup(options, "ssh", "s", &text)) return -1;
  std::string problem;
  target_slot() = remote::parse_ssh_target(text, problem);
  if (!target_slot()) {
    std::cerr << "quorvane: --ssh " << text << ": " << problem
              << " (expected [USER@]HOST[:PORT])\n";
    g_free(text);
    return 2;
  }
  g_free(text);
  return -1;
}

const std::optional<remote::SshTarget>& ssh_target() {
  return target_slot();
}

}  // namespace qv::app
