// Processes of the backend tests' own (more server processes, a front):
// a free loopback port, and a program started without a shell.
//
// Header only; used by the tests of tests/backend.
#pragma once

#include <arpa/inet.h>   // Required for: inet_pton (the free port's probe)
#include <fcntl.h>       // Required for: O_* flags of the children's files
#include <netinet/in.h>  // Required for: sockaddr_in
#include <spawn.h>       // Required for: posix_spawn (no shell between)
#include <sys/socket.h>  // Required for: the free port's probe
#include <unistd.h>      // Required for: close

#include <filesystem>
#include <string>
#include <vector>

namespace testbackend {

// A loopback port the kernel had free a moment ago; 0 when none.
inline int freePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
    port = ntohs(a.sin_port);
  }
  ::close(s);
  return port;
}

// Starts argv (argv[0] a full path) with exactly `env`, in `dir`, its output
// appended to `log`; -1 when it could not be started.
inline pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::filesystem::path& dir, const std::filesystem::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

}  // namespace testbackend
