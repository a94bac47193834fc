// What a test needs to act as an ordinary user (POSIX): when the tests run
// as root, whom permission bits do not stop, the command runs as `nobody`
// through setpriv, and everything it uses lies where nobody can reach it.
//
// The build and source trees may lie below a folder only their owner may
// enter (a private home folder, /root), so nobody is never handed a file
// from them: every argument that names one (the program, an emulator's
// target, a script) becomes a copy with the same file name in a folder
// every user may enter, and an argument naming a folder of them is refused.
// The folders the command works in are handed to nobody (GiveToNobody),
// and refused when a folder above them is closed to other users.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace keldo::testing {

// The user id (and group id) of `nobody`, whom tests run as when they run
// as root.
inline constexpr unsigned kNobody = 65534;

// Whether this process is root, whom permission bits do not stop.
inline bool IsRoot() { return ::geteuid() == 0; }

// `argv` as nobody through setpriv, its files of this project's trees
// replaced by readable copies, when this process is root; unchanged
// otherwise. Throws std::runtime_error where nobody could not reach an
// argument.
std::vector<std::string> AsOrdinaryUser(std::vector<std::string> argv);

// Hands `root` and everything under it to nobody. False when this process
// may not; throws std::runtime_error when a folder above `root` is closed
// to other users, so that nobody could not reach it anyway.
bool GiveToNobody(const std::filesystem::path& root);

}  // namespace keldo::testing
