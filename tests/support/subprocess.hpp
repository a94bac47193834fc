// RunProcess: runs a program as a child process and captures what it
// writes, for tests that drive the built binaries from outside.
//
// The child gets the test's environment, an empty standard input
// (/dev/null), and `directory` as its working directory when one is given.
// Standard output and standard error are read concurrently, so a chatty
// child never blocks on a full pipe. Throws std::runtime_error when the
// program cannot be started at all.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace keldo::testing {

struct ProcessResult {
  int exit_code = -1;  // the exit status; 128 + N when killed by signal N
  std::string out;
  std::string err;
};

// The command words that start `program`, a program of this build, with
// `arguments`: the program alone, or in a cross build the emulator
// (KELDO_TARGET_EMULATOR, its words separated by "|") and then the
// program; then the arguments.
std::vector<std::string> TargetProgram(const std::string& program,
                                       const std::vector<std::string>& arguments = {});

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::filesystem::path& directory = {});

// Runs a program whose standard error is a pipe that nobody reads any more
// (its reading end closed before the start), as under `prog 2>&1 | head -1`
// once head has gone; standard output goes to /dev/null. Returns the exit
// status as RunProcess does.
int RunWithAbandonedStderr(const std::vector<std::string>& argv);

}  // namespace keldo::testing
