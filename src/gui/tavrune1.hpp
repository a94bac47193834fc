// TForm1: the main window -- the precision choice, the Start button, the
// status line -- and its one instance Form1.
//
// The window and its seven controls come from the stored design
// (tavrune1_design.hpp); the fields Button1, Panel1, RadioGroup1, GroupBox1,
// lblProgress, opLowPrec and opHighPrec, in that order, refer to them.
// Button1Click runs one conversion of the current directory, synchronously
// on the window's thread: the run sets lblProgress and repaints the whole
// window after each file's status text; a failure leaves the handler for the
// application's failure display. Only while the run waits for another
// conversion does the window handle its events (and show that it waits).
//
// The same unit serves both backends of the forms layer: Win32 on Windows,
// Qt Widgets elsewhere.
#pragma once

#if defined(_WIN32)
#include "gui/forms/win32/form.hpp"
#else
#include "gui/forms/qt/form.hpp"
#endif
#include <cstdint>
#include <string>

#include "keldo/run/conversion_run.hpp"
#include "keldo/run/precision_model.hpp"

namespace keldo {

class TForm1 : public forms::TForm {
 public:
  TForm1();

  forms::TButton* Button1 = nullptr;
  forms::TPanel* Panel1 = nullptr;
  forms::TRadioGroup* RadioGroup1 = nullptr;
  forms::TGroupBox* GroupBox1 = nullptr;
  forms::TLabel* lblProgress = nullptr;
  forms::TRadioButton* opLowPrec = nullptr;
  forms::TRadioButton* opHighPrec = nullptr;

  void Button1Click(forms::TObject* Sender);

  // The PrecisionModel the radio buttons show: High when opHighPrec is
  // selected, Low otherwise.
  PrecisionModel SelectedPrecisionModel() const;

  // The status text while the run waits for another conversion.
  static constexpr const char* kWaitingText = "Waiting for another conversion...";

  // The longest a run from Start waits for another conversion, in
  // milliseconds; a wait that runs out fails the run.
  std::uint32_t lock_wait_ms = kDefaultLockWaitMs;

 protected:
  // Refused while a run is in progress: the close is noted, a wait for
  // another conversion is given up, and the window closes once the run
  // has left.
  bool CloseQuery() override;

 private:
  bool run_in_progress_ = false;
  bool close_requested_ = false;
  // What lblProgress shows: the design's text, then the last one set.
  std::string status_text_;
};

// The main window, for the whole life of the program.
extern TForm1* Form1;

}  // namespace keldo
