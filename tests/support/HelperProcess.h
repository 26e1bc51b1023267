#pragma once
// The test helper program (tests/helper) started as a child with its output in a pipe, to be
// read, killed and waited for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

struct Helper {
  pid_t pid = -1;
  int out = -1;
  explicit Helper(std::vector<std::string> args) {
    args.insert(args.begin(), WIMBLY_TEST_HELPER);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out = fds[0];
  }
  ~Helper() {
    if (out >= 0) ::close(out);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  // One read of what arrives within the timeout (-1: wait); false at EOF.
  bool Read(std::string& into, int timeoutMs) {
    pollfd p{out, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return true;
    char buffer[4096];
    ssize_t n = ::read(out, buffer, sizeof buffer);
    if (n <= 0) return false;
    into.append(buffer, size_t(n));
    return true;
  }
  int Wait() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }
};

// Kills a helper that prints one number a line once `ready` says the output so far is enough;
// the last whole line's number, or -1 (with a failure) when it ended on its own or printed none.
inline long long KillAndReadLast(Helper& loop, const std::function<bool(const std::string&)>& ready) {
  std::string output;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ready(output) && std::chrono::steady_clock::now() < deadline) loop.Read(output, 5);
  ::kill(loop.pid, SIGKILL);
  while (loop.Read(output, -1)) {
  }
  int status = loop.Wait();
  if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
    ADD_FAILURE() << "helper ended on its own: " << status;
    return -1;
  }
  // Only whole lines count: the kill may cut the last one.
  output.erase(output.find_last_of('\n') + 1);
  if (output.empty()) {
    ADD_FAILURE() << "the loop never stored anything";
    return -1;
  }
  output.pop_back();
  return std::stoll(output.substr(output.find_last_of('\n') + 1));
}

}  // namespace testsupport
