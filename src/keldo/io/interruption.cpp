#include "keldo/io/interruption.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#include <csignal>
#endif

namespace keldo {

namespace {

// A run registers at most two temporaries and one backup at a time; a few
// spare slots cover a caller that runs twice in one process.
constexpr std::size_t kSlots = 8;
// Paths are resolved relative to the root; longer ones are not registered.
constexpr std::size_t kPathBytes = 4096;

struct CleanupSlot {
  std::atomic<bool> claimed{false};    // owned by a registration
  std::atomic<bool> published{false};  // path and descriptor are complete
  int directory_fd = -1;
  char path[kPathBytes] = {};
};

CleanupSlot g_slots[kSlots];
std::atomic<int> g_defer_depth{0};
std::atomic<int> g_pending_signal{0};

#if !defined(_WIN32)
constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RemoveRegistered() noexcept {
  for (CleanupSlot& slot : g_slots) {
    if (slot.published.exchange(false)) ::unlinkat(slot.directory_fd, slot.path, 0);
  }
}

// Cleans up and ends the process with the signal's default action.
void EndBySignal(int signal_number) noexcept {
  RemoveRegistered();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
  static_cast<void>(::raise(signal_number));
  // Inside the handler the signal stays blocked until it returns; then the
  // default action ends the process. From normal code it ends it at once.
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
}

extern "C" void OnInterruption(int signal_number) {
  const int saved_errno = errno;
  if (g_defer_depth.load() > 0) {
    int expected = 0;
    g_pending_signal.compare_exchange_strong(expected, signal_number);
  } else {
    EndBySignal(signal_number);
  }
  errno = saved_errno;
}
#endif

}  // namespace

void InstallInterruptionHandlers() noexcept {
#if !defined(_WIN32)
  struct sigaction action {};
  action.sa_handler = OnInterruption;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kInterruptions) sigaddset(&action.sa_mask, signal_number);
  action.sa_flags = SA_RESTART;
  for (const int signal_number : kInterruptions) {
    struct sigaction previous {};
    // A signal the parent set to be ignored (nohup) stays ignored.
    if (::sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
      continue;
    }
    ::sigaction(signal_number, &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
#endif
}

int RegisterForCleanup(int directory_fd, const char* path) noexcept {
  const std::size_t length = std::strlen(path);
  if (length >= kPathBytes) return -1;
  for (std::size_t i = 0; i < kSlots; ++i) {
    CleanupSlot& slot = g_slots[i];
    if (slot.claimed.exchange(true)) continue;
    slot.directory_fd = directory_fd;
    std::memcpy(slot.path, path, length + 1);
    slot.published.store(true);
    return static_cast<int>(i);
  }
  return -1;
}

void UnregisterCleanup(int slot) noexcept {
  if (slot < 0 || static_cast<std::size_t>(slot) >= kSlots) return;
  CleanupSlot& entry = g_slots[static_cast<std::size_t>(slot)];
  entry.published.store(false);
  entry.claimed.store(false);
}

void UnregisterCleanupsOf(int directory_fd) noexcept {
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (g_slots[i].published.load() && g_slots[i].directory_fd == directory_fd) {
      UnregisterCleanup(static_cast<int>(i));
    }
  }
}

int FindCleanup(int directory_fd, const char* path) noexcept {
  for (std::size_t i = 0; i < kSlots; ++i) {
    const CleanupSlot& slot = g_slots[i];
    if (slot.published.load() && slot.directory_fd == directory_fd &&
        std::strcmp(slot.path, path) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

InterruptionsDeferred::InterruptionsDeferred() noexcept { g_defer_depth.fetch_add(1); }

InterruptionsDeferred::~InterruptionsDeferred() {
  if (g_defer_depth.fetch_sub(1) != 1) return;
#if !defined(_WIN32)
  const int pending = g_pending_signal.exchange(0);
  if (pending != 0) EndBySignal(pending);
#endif
}

}  // namespace keldo
