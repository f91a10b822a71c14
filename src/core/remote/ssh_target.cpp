/*
 * Parses the user's "[user@]host[:port]" text into its parts and builds the ssh argument list that
 * runs the serving command there. parse_ssh_target first rejects spaces and control bytes anywhere
 * in the text, then splits off the user at the last @. It then reads the host and port in one of
 * three forms: bracketed, with a single colon, or a bare name or IPv6 address. ssh_command adds -p
 * and -l only for the parts that were given.
 */
#include "remote/ssh_target.hpp"

#include <arpa/inet.h>

#include <cstdlib>

namespace qv::remote {

namespace {

// Bytes are compared unsigned, so every byte up to and including the space counts, as does DEL,
// while bytes above 0x7f pass.
bool has_space_or_control(std::string_view text) {
  for (unsigned char c : text) {
    if (c <= ' ' || c == 0x7f) return true;
  }
  return false;
}

bool valid_port(std::string_view port) {
  // With at most five digits and no leading zero, "0", "022" and "123456" fail here, and the value
  // cannot overflow.
  if (port.empty() || port.size() > 5 || port.front() == '0') return false;
  unsigned value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

// An IPv6 address, with or without a zone ("fe80::1%eth0").
bool ipv6_address(std::string_view text) {
  // inet_pton takes no zone, so the zone is cut off: "fe80::1%eth0" is checked as "fe80::1".
  const std::string address(text.substr(0, text.find('%')));
  in6_addr parsed{};
  return inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

}  // namespace

std::optional<SshTarget> parse_ssh_target(std::string_view text, std::string& problem) {
  SshTarget target;
  target.text = std::string(text);
  if (text.empty()) {
    problem = "the host is empty";
    return std::nullopt;
  }
  if (has_space_or_control(text)) {
    problem = "a space or control character in \"" + target.text + "\"";
    return std::nullopt;
  }
  std::string_view rest = text;
  // The last @ splits the text, so "a@b@host" gives the user "a@b" and the host "host".
  if (auto at = rest.rfind('@'); at != std::string_view::npos) {
    target.user = std::string(rest.substr(0, at));
    rest.remove_prefix(at + 1);
    if (target.user.empty()) {
      problem = "the user before @ is empty";
      return std::nullopt;
    }
  }
  if (rest.starts_with('[')) {
    auto close = rest.find(']');
    if (close == std::string_view::npos) {
      problem = "a [ without its ]";
      return std::nullopt;
    }
    // "[fe80::1]:2222" gives the host "fe80::1"; the text inside the brackets is not checked as an
    // address, and "[]" leaves the host empty for the check below.
    target.host = std::string(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') {
        problem = "text after ] that is not :PORT";
        return std::nullopt;
      }
      target.port = std::string(rest.substr(1));
      if (!valid_port(target.port)) {
        problem = "the port \"" + target.port + "\" is not a number from 1 to 65535";
        return std::nullopt;
      }
    }
  } else if (auto colon = rest.find(':'); colon != std::string_view::npos &&
                                          rest.find(':', colon + 1) == std::string_view::npos) {
    // Only a text with exactly one colon means host:port: "host:22" splits here, while "::1" goes
    // on to the IPv6 check.
    target.host = std::string(rest.substr(0, colon));
    target.port = std::string(rest.substr(colon + 1));
    if (!valid_port(target.port)) {
      problem = "the port \"" + target.port + "\" is not a number from 1 to 65535";
      return std::nullopt;
    }
  } else if (rest.find(':') != std::string_view::npos && !ipv6_address(rest)) {
    // ssh would take "host:22:33" as the name of a host.
    problem = "\"" + std::string(rest) +
              "\" has several colons but is not an IPv6 address (with a port: [ADDRESS]:PORT)";
    return std::nullopt;
  } else {
    target.host = std::string(rest);  // a name, or an IPv6 address without a port
  }
  if (target.host.empty()) {
    problem = "the host is empty";
    return std::nullopt;
  }
  // ssh would read a leading dash as one of its options.
  if (target.host.front() == '-' || (!target.user.empty() && target.user.front() == '-')) {
    problem = "a host or user that begins with -";
    return std::nullopt;
  }
  return target;
}

std::vector<std::string> ssh_command(const SshTarget& target, const std::string& ssh_program) {
  std::vector<std::string> argv = {ssh_program, "-T",
                                   "-x",        "-a",
                                   "-o",        "ClearAllForwardings=yes",
                                   "-o",        "ConnectTimeout=10",
                                   "-o",        "ServerAliveInterval=5",
                                   "-o",        "ServerAliveCountMax=3",
                                   "-o",        "ControlMaster=no",
                                   "-o",        "ControlPath=none"};
  if (!target.port.empty()) argv.insert(argv.end(), {"-p", target.port});
  if (!target.user.empty()) argv.insert(argv.end(), {"-l", target.user});
  // "--" ends ssh's options before the host, and the serve command goes to the remote side as one
  // argument.
  argv.insert(argv.end(), {"--", target.host, kServeCommand});
  return argv;
}

std::string ssh_program_from_env() {
  const char* program = std::getenv("QUORVANE_SSH");
  // An empty QUORVANE_SSH counts as unset.
  return program && *program ? program : "ssh";
}

std::string install_command(std::string_view program_version) {
  return "sudo apt install ./quorvane_" + std::string(program_version) + "_amd64.deb";
}

}  // namespace qv::remote
