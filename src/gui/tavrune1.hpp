// TForm1: the main window -- the precision choice, the Start button, the
// status line -- and its one instance Form1.
//
// The window and its seven controls come from the stored design
// (tavrune1.ui); the fields Button1, Panel1, RadioGroup1, GroupBox1,
// lblProgress, opLowPrec and opHighPrec, in that order, refer to them.
// Button1Click runs one conversion of the current directory, synchronously
// on the window's thread: the run sets lblProgress and repaints the whole
// window after each file's status text; a failure leaves the handler for the
// application's failure display. Only while the run waits for another
// conversion does the window handle its events (and show that it waits).
#pragma once

#include <QObject>

#include "gui/forms/form.hpp"
#include "keldo/run/precision_model.hpp"
#include "ui_tavrune1.h"

namespace keldo {

class TForm1 : public forms::TForm, public Ui::TForm1 {
 public:
  explicit TForm1(QWidget* parent = nullptr);

  void Button1Click(QObject* Sender);

  // The PrecisionModel the radio buttons show: High when opHighPrec is
  // selected, Low otherwise.
  PrecisionModel SelectedPrecisionModel() const;

  // The status text while the run waits for another conversion.
  static constexpr const char* kWaitingText = "Waiting for another conversion...";

 protected:
  // Refused while a run is in progress: the close is noted, a wait for
  // another conversion is given up, and the window closes once the run
  // has left.
  bool CloseQuery() override;

 private:
  bool run_in_progress_ = false;
  bool close_requested_ = false;
};

// The main window, for the whole life of the program.
extern TForm1* Form1;

}  // namespace keldo
