/*
 * Starts child processes with posix_spawnp and reports how they ended. RunProcess ties the child's
 * output and error to two pipes, closes its own write ends, drains both pipes together and only
 * then waits; RunWithAbandonedStderr gives the child an error pipe that has no reader. Pipe and
 * FileActions release their resources when an exception leaves early. TargetProgram only builds an
 * argument list, which a caller can pass to either runner.
 */
#include "support/subprocess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace keldo::testing {
namespace {

// Closes its descriptors on every path.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() {
    // Close-on-exec keeps the original descriptors out of started programs, which would otherwise
    // hold a write end open and delay the end of output. The copies made by dup2 in the child do
    // not carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void CloseRead() {
    if (fds[0] >= 0) ::close(fds[0]);
    // The -1 makes a second call do nothing, so the destructor can follow an explicit close
    // without closing a reused descriptor number.
    fds[0] = -1;
  }
  void CloseWrite() {
    if (fds[1] >= 0) ::close(fds[1]);
    fds[1] = -1;
  }
};

// Reads both pipes to their ends.
void Drain(Pipe& out_pipe, std::string& out, Pipe& err_pipe, std::string& err) {
  // Both pipes are polled at once because a child blocked on one full pipe would never finish the
  // other if they were read in turn.
  std::array<pollfd, 2> polls{{{out_pipe.fds[0], POLLIN, 0}, {err_pipe.fds[0], POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&out, &err};
  std::array<char, 65536> buffer{};
  int open_pipes = 2;
  while (open_pipes > 0) {
    if (::poll(polls.data(), polls.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (std::size_t i = 0; i < polls.size(); ++i) {
      // poll skips negative descriptors, which is how a finished pipe drops out. Any event leads
      // to a read, since a hang-up can arrive without POLLIN.
      if (polls[i].fd < 0 || polls[i].revents == 0) continue;
      const ssize_t got = ::read(polls[i].fd, buffer.data(), buffer.size());
      if (got > 0) {
        // An interrupted read matches neither branch and is tried again in the next round.
        sinks[i]->append(buffer.data(), static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        polls[i].fd = -1;  // end of output (or a broken pipe): stop polling it
        --open_pipes;
      }
    }
  }
}

// Starts argv with `actions` applied in the child; returns its process id.
pid_t Spawn(const std::vector<std::string>& argv, const posix_spawn_file_actions_t& actions) {
  if (argv.empty()) throw std::invalid_argument("no program to run");
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers refer into argv's own strings, which must outlive the spawn call; the cast only
  // meets the C signature.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // The child starts with SIGPIPE at its default action even when this
  // process ignores it, so that it meets a closed pipe as a shell's would.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // The error number comes back as the result, not through errno. A name without a slash is looked
  // up in PATH.
  const int spawn_error =
      ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (spawn_error != 0) {
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawn_error));
  }
  return pid;
}

int WaitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  // Exit status 3 gives 3, while death by signal 9 gives 128 + 9 = 137, as a shell reports it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// posix_spawn_file_actions_t, destroyed on every path.
struct FileActions {
  posix_spawn_file_actions_t actions{};
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
};

// The emulator's words of KELDO_TARGET_EMULATOR ("|" between them); none
// in a native build.
std::vector<std::string> EmulatorWords() {
  std::vector<std::string> words;
  const std::string_view emulator = KELDO_TARGET_EMULATOR;
  std::size_t start = 0;
  while (start < emulator.size()) {
    // Without a further bar, find gives npos and min cuts it to the length. For "a|-b", bar is 1
    // and then 4, giving "a" and "-b"; start becomes 5 and the loop ends.
    const std::size_t bar = std::min(emulator.find('|', start), emulator.size());
    words.emplace_back(emulator.substr(start, bar - start));
    start = bar + 1;
  }
  return words;
}

}  // namespace

std::vector<std::string> TargetProgram(const std::string& program,
                                       const std::vector<std::string>& arguments) {
  std::vector<std::string> words = EmulatorWords();
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::filesystem::path& directory) {
  Pipe out_pipe;
  Pipe err_pipe;
  pid_t pid = -1;
  {
    FileActions file_actions;
    posix_spawn_file_actions_t& actions = file_actions.actions;
    // Reading standard input gives end of file at once, so a child cannot hang waiting for a
    // terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe.fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe.fds[1], STDERR_FILENO);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid = Spawn(argv, actions);
  }
  // A read reports the end only when no write end is open, so Drain would wait forever if this
  // process kept its own.
  out_pipe.CloseWrite();
  err_pipe.CloseWrite();

  ProcessResult result;
  Drain(out_pipe, result.out, err_pipe, result.err);
  // Waiting comes after draining: a child stuck writing to a full pipe would never exit.
  result.exit_code = WaitForExit(pid);
  return result;
}

int RunWithAbandonedStderr(const std::vector<std::string>& argv) {
  Pipe err_pipe;
  err_pipe.CloseRead();  // every write to it now fails with EPIPE (or SIGPIPE)
  FileActions file_actions;
  posix_spawn_file_actions_t& actions = file_actions.actions;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err_pipe.fds[1], STDERR_FILENO);
  // Nothing needs draining here. A child killed by SIGPIPE (13) yields 141; one that handles the
  // failed write yields its own exit status.
  return WaitForExit(Spawn(argv, actions));
}

}  // namespace keldo::testing
