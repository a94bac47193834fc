// StatusOperations: what the caller of a run offers it to show progress.
#pragma once

#include <functional>
#include <string>

namespace keldo {

// Set the status text, and repaint at once; and, optionally, hear once
// that the run waits for another run that holds a directory of the units
// (the directory, relative to the units' root, "" for the root itself, and
// the holder's process id, 0 where unknown), and be asked about ten times a
// second while it waits whether to go on waiting (a window handles its
// events there; false gives up). Any of them may be empty: the run then
// does without it.
struct StatusOperations {
  std::function<void(const std::string&)> set_status_text;
  std::function<void()> repaint_now;
  std::function<void(const std::string& directory, long holder)> waiting_for_other_run;
  std::function<bool()> keep_waiting;
};

// Sets `text` as the status text and, when `repaint`, repaints at once.
inline void ShowStatus(const StatusOperations& status, const std::string& text, bool repaint) {
  if (status.set_status_text) status.set_status_text(text);
  if (repaint && status.repaint_now) status.repaint_now();
}

}  // namespace keldo
