// Interruption: what a run leaves behind when a signal ends the process.
//
// InstallInterruptionHandlers() makes SIGINT, SIGTERM, SIGHUP and SIGQUIT
// remove every name registered with RegisterForCleanup (a run's temporaries
// and backup), then end the process as the signal's default action would
// (the handler restores it and raises the signal again), so the parent sees
// the usual status for that signal. SIGXFSZ is ignored, so a write past the
// file-size limit fails with EFBIG like any other write instead of killing
// the process.
//
// While an InterruptionsDeferred object lives, such a signal is only noted;
// it takes effect (cleanup, then the default action) when the last one is
// destroyed. A run defers interruptions while it replaces its units, so a
// signal never finds the pair half replaced.
//
// The handler calls only async-signal-safe functions (unlinkat, sigaction,
// raise); registration takes no lock and allocates nothing: a fixed table
// of slots, each published by an atomic flag once its path is written.
// Where the platform has none of these signals, all of this does nothing.
#pragma once

#include <cstddef>

namespace keldo {

void InstallInterruptionHandlers() noexcept;

// Registers `path` (relative to the directory descriptor `directory_fd`)
// for removal when a signal ends the process. Returns the slot, or -1 when
// the table is full or the path too long; such a name is then left to the
// next run's recovery.
int RegisterForCleanup(int directory_fd, const char* path) noexcept;

// Forgets the registration of slot `slot` (-1 is ignored).
void UnregisterCleanup(int slot) noexcept;

// Forgets every registration relative to `directory_fd` (before that
// descriptor is closed).
void UnregisterCleanupsOf(int directory_fd) noexcept;

// The slot holding `path` relative to `directory_fd`, or -1.
int FindCleanup(int directory_fd, const char* path) noexcept;

class InterruptionsDeferred {
 public:
  InterruptionsDeferred() noexcept;
  ~InterruptionsDeferred();
  InterruptionsDeferred(const InterruptionsDeferred&) = delete;
  InterruptionsDeferred& operator=(const InterruptionsDeferred&) = delete;
};

}  // namespace keldo
