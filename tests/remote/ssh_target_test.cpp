// The --ssh value, the ssh command line made of it, and what a failed connection left behind.
#include "remote/ssh_target.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "remote/link_problem.hpp"

namespace {

// Each row gives the input text and the expected user, host and port, where an empty string means
// that part was absent. Brackets are stripped from an IPv6 literal. A bare address with several
// colons stays whole as the host, and so does a "%" zone suffix. The last @ splits user from host,
// so "a@b@box" gives the user "a@b".
TEST(SshTarget, ReadsUserHostAndPort) {
  struct Case {
    const char* text;
    const char* user;
    const char* host;
    const char* port;
  };
  const Case cases[] = {
      {"box", "", "box", ""},
      {"ann@box.lan", "ann", "box.lan", ""},
      {"ann@box:2222", "ann", "box", "2222"},
      {"127.0.0.1:65535", "", "127.0.0.1", "65535"},
      {"[fe80::1]:22", "", "fe80::1", "22"},
      {"ann@[::1]", "ann", "::1", ""},
      {"fe80::1", "", "fe80::1", ""},  // several colons without brackets: an address, no port
      {"ann@fe80::1%eth0", "ann", "fe80::1%eth0", ""},
      {"a@b@box", "a@b", "box", ""},
  };
  for (const auto& c : cases) {
    std::string problem;
    auto target = qv::remote::parse_ssh_target(c.text, problem);
    // ASSERT stops at the first row that fails to parse and prints the parser's reason, because
    // the dereferences below need a value.
    ASSERT_TRUE(target) << c.text << ": " << problem;
    EXPECT_EQ(target->user, c.user) << c.text;
    EXPECT_EQ(target->host, c.host) << c.text;
    EXPECT_EQ(target->port, c.port) << c.text;
    // The result keeps the text exactly as given, so messages can quote what was typed.
    EXPECT_EQ(target->text, c.text);
  }
}

// Each row pairs refused text with its exact problem message, compared word for word, so rewording
// the parser means editing these rows. The port checks cover empty, 0, 65536 and trailing letters.
// A leading - in a host or user is refused because ssh would read it as an option.
TEST(SshTarget, RefusesWhatSshWouldMisread) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "the host is empty"},
      {"ann@", "the host is empty"},
      {"@box", "the user before @ is empty"},
      {"box:", "the port \"\" is not a number from 1 to 65535"},
      {"box:0", "the port \"0\" is not a number from 1 to 65535"},
      {"box:65536", "the port \"65536\" is not a number from 1 to 65535"},
      {"box:22x", "the port \"22x\" is not a number from 1 to 65535"},
      {"[::1", "a [ without its ]"},
      {"[::1]2", "text after ] that is not :PORT"},
      {"[::1]:22:33", "the port \"22:33\" is not a number from 1 to 65535"},
      // Without brackets, several colons are an IPv6 address or a mistake, never a host name.
      {"root@host:22:33",
       "\"host:22:33\" has several colons but is not an IPv6 address (with a port: "
       "[ADDRESS]:PORT)"},
      {"10.0.0.1:22:33",
       "\"10.0.0.1:22:33\" has several colons but is not an IPv6 address (with a port: "
       "[ADDRESS]:PORT)"},
      {"-oProxyCommand=x", "a host or user that begins with -"},
      {"-l@box", "a host or user that begins with -"},
      {"box name", "a space or control character in \"box name\""},
  };
  for (const auto& [text, expected] : cases) {
    std::string problem;
    // A refusal must both return an empty result and fill problem, and every row checks both.
    EXPECT_FALSE(qv::remote::parse_ssh_target(text, problem)) << text;
    EXPECT_EQ(problem, expected) << text;
  }
}

// Port and user go in as -p and -l, and "--" ends option parsing before the host, so the host is
// never read as an option. The remote command with --serve comes last. Only the program, the
// second word and the last seven words are pinned, which leaves room for -o options in between.
TEST(SshTarget, TheCommandEndsOptionsBeforeTheHost) {
  std::string problem;
  auto target = qv::remote::parse_ssh_target("ann@box:2222", problem);
  ASSERT_TRUE(target);
  const auto argv = qv::remote::ssh_command(*target, "/usr/bin/ssh");
  // Eight is the least possible size: the program, -T and the seven-word tail.
  ASSERT_GE(argv.size(), 8u);
  EXPECT_EQ(argv.front(), "/usr/bin/ssh");
  EXPECT_EQ(argv[1], "-T");
  // The size check above keeps argv.end() - 7 in range. For "ann@box:2222" the tail is -p 2222,
  // then -l and the user, then --, box and the remote command.
  const std::vector<std::string> tail(argv.end() - 7, argv.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"-p", "2222", "-l", "ann", "--", "box",
                                            "quorvane-call --serve"}));
}

TEST(SshTarget, TheCommandOpensAConnectionOfItsOwn) {
  // A ControlMaster/ControlPath in the user's configuration would otherwise share (or start) a
  // multiplexed connection, with the user's keep-alives and lifetime.
  std::string problem;
  auto target = qv::remote::parse_ssh_target("box", problem);
  ASSERT_TRUE(target);
  const auto argv = qv::remote::ssh_command(*target, "ssh");
  std::vector<std::string> options;
  // The bound i + 1 < size keeps argv[i + 1] in range. Only presence is checked, not order or
  // position.
  for (size_t i = 0; i + 1 < argv.size(); ++i) {
    if (argv[i] == "-o") options.push_back(argv[i + 1]);
  }
  for (const char* option : {"ControlMaster=no", "ControlPath=none", "ClearAllForwardings=yes"}) {
    EXPECT_NE(std::ranges::find(options, option), options.end()) << option;
  }
}

// What ssh 9 writes when the host's key is not the one in known_hosts.
constexpr char kChangedKey[] =
    "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@\n"
    "@    WARNING: REMOTE HOST IDENTIFICATION HAS CHANGED!     @\n"
    "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@\n"
    "IT IS POSSIBLE THAT SOMEONE IS DOING SOMETHING NASTY!\n"
    "Someone could be eavesdropping on you right now (man-in-the-middle attack)!\n"
    "It is also possible that a host key has just been changed.\n"
    "The fingerprint for the ED25519 key sent by the remote host is\n"
    "SHA256:FTuLHE5kI/q6WM85EnS6Yr+DShVBCdphBpHTvpuHRCE.\n"
    "Please contact your system administrator.\n"
    "Add correct host key in /home/ann/.ssh/known_hosts to get rid of this message.\n"
    "Offending ED25519 key in /home/ann/.ssh/known_hosts:3\n"
    "  remove with:\n"
    "  ssh-keygen -f \"/home/ann/.ssh/known_hosts\" -R \"box\"\n"
    "Host key for box has changed and you have requested strict checking.\n"
    "Host key verification failed.\n";

// classify_end takes whether the link had already been serving, ssh's exit status and the end of
// its stderr. Once served, a 255 is Lost. Before that, 255 with a refused connection or an
// unresolved name is Unreachable, and so is status -1 with no output. A 127 from the remote shell
// is Missing, and status 2 with a usage complaint is Version. A changed key is told apart from a
// plain failed verification, although both texts end with the same line.
TEST(LinkProblem, ReadsWhySshEnded) {
  using qv::remote::LinkProblem;
  struct Case {
    bool served;
    int status;
    const char* stderr_tail;
    LinkProblem problem;
  };
  const Case cases[] = {
      {true, 255, "Connection to box closed by remote host.\n", LinkProblem::Lost},
      {false, 255, "ssh: connect to host box port 22: Connection refused\r\n",
       LinkProblem::Unreachable},
      {false, 255, "ssh: Could not resolve hostname nobox: Name or service not known\n",
       LinkProblem::Unreachable},
      {false, -1, "", LinkProblem::Unreachable},
      {false, 255, "ann@box: Permission denied (publickey).\n", LinkProblem::AuthRefused},
      {false, 255, "Host key verification failed.\n", LinkProblem::HostKey},
      {false, 255, kChangedKey, LinkProblem::HostKeyChanged},
      {false, 127, "bash: line 1: quorvane-call: command not found\n", LinkProblem::Missing},
      {false, 127, "sh: 1: quorvane-call: not found\n", LinkProblem::Missing},
      // An older quorvane-call without --serve: its usage, status 2.
      {false, 2, "quorvane-call: unknown option --serve\n", LinkProblem::Version},
  };
  for (const auto& c : cases) {
    // Streaming stderr_tail names the failing row, since the rows carry no other label.
    EXPECT_EQ(qv::remote::classify_end(c.served, c.status, c.stderr_tail), c.problem)
        << c.stderr_tail;
  }
}

// The permission line is returned: the "Warning:" line and the blank lines after it are passed
// over, and the trailing "\r" is removed. Whitespace alone gives an empty string.
TEST(LinkProblem, TheLastLineThatSaysSomething) {
  EXPECT_EQ(qv::remote::last_error_line(
                "debug\nann@box: Permission denied (publickey).\r\n"
                "Warning: Permanently added '[127.0.0.1]:2222' (ED25519) to the list\n\n"),
            "ann@box: Permission denied (publickey).");
  EXPECT_EQ(qv::remote::last_error_line("  \n"), "");
}

// For HostKeyChanged, end_words joins chosen lines of ssh's banner with single spaces. It keeps
// the title without its @ border, the fingerprint line, the offending known_hosts entry and the
// last two lines, and drops the advice lines in between.
TEST(LinkProblem, AChangedHostKeyIsToldInSshsWarningWithItsFingerprint) {
  using qv::remote::LinkProblem;
  EXPECT_EQ(qv::remote::end_words(LinkProblem::HostKeyChanged, kChangedKey),
            "WARNING: REMOTE HOST IDENTIFICATION HAS CHANGED! The fingerprint for the ED25519 key "
            "sent by the remote host is SHA256:FTuLHE5kI/q6WM85EnS6Yr+DShVBCdphBpHTvpuHRCE. "
            "Offending ED25519 key in /home/ann/.ssh/known_hosts:3 Host key for box has changed "
            "and you have requested strict checking. Host key verification failed.");
  // Any other problem keeps to the last line.
  EXPECT_EQ(qv::remote::end_words(LinkProblem::HostKey,
                                  "No ED25519 host key is known for box.\n"
                                  "Host key verification failed.\n"),
            "Host key verification failed.");
}

// The wait is 1000 for attempt 0 and doubles with each attempt. Attempt 5 would be 32000 and is
// held at the 30000 cap, and a far larger attempt such as 40 stays at the cap too.
TEST(LinkProblem, BackoffDoublesUpToThirtySeconds) {
  std::vector<long> waits;
  for (unsigned attempt : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 40u}) {
    // The counts are milliseconds, as thirty seconds in the test name equals 30000.
    waits.push_back(static_cast<long>(qv::remote::backoff_delay(attempt).count()));
  }
  EXPECT_EQ(waits, (std::vector<long>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
}

}  // namespace
