// How a test runs the companion: the argument vector around its own, as a
// plain run, through sh (redirections, limits), or under strace (a fault
// or a signal injected at a chosen system call).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace keldo::testing {

using Wrap = std::function<std::vector<std::string>(std::vector<std::string>)>;

inline std::vector<std::string> Plain(std::vector<std::string> convert) { return convert; }

// Through sh, which first runs `setup` (redirections, ulimit) and then
// executes the companion in its own place.
inline Wrap Shell(const std::string& setup, const std::string& redirections = "") {
  return [=](std::vector<std::string> convert) {
    std::vector<std::string> argv = {"sh", "-c", setup + "; exec \"$@\" " + redirections, "sh"};
    argv.insert(argv.end(), convert.begin(), convert.end());
    return argv;
  };
}

// Under strace with `options`; core dumps off so that SIGQUIT leaves no
// file, and no leak check in sanitizer builds (it cannot work under
// ptrace).
inline Wrap StraceWith(const std::vector<std::string>& options) {
  return [=](std::vector<std::string> convert) {
    std::vector<std::string> argv = {
        "sh", "-c",     "ulimit -c 0; ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" exec \"$@\"",
        "sh", "strace", "-f",
        "-qq"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), convert.begin(), convert.end());
    return argv;
  };
}

// Under strace with a fault injected (`-e inject=...`).
inline Wrap Strace(const std::string& injection) {
  return StraceWith({"-o", "/dev/null", "-e", injection});
}

}  // namespace keldo::testing
