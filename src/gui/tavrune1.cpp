#include "gui/tavrune1.hpp"

#include <memory>
#include <string>
#include <string_view>

#include "gui/forms_backend.hpp"
#include "gui/tavrune1_design.hpp"
#include "keldo/errors.hpp"
#include "keldo/io/file_system.hpp"
#include "keldo/io/make_file_system.hpp"
#include "keldo/run/conversion_run.hpp"

namespace keldo {

static_assert(
    forms::FormsBackend<forms::TForm, forms::TLabel, forms::TRadioButton, forms::TApplication>);

TForm1* Form1 = nullptr;

TForm1::TForm1() {
  CreateFromDesign(kForm1Design,
                   {{"Button1Click", [this](forms::TObject* sender) { Button1Click(sender); }}});
  Button1 = FindControl<forms::TButton>("Button1");
  Panel1 = FindControl<forms::TPanel>("Panel1");
  RadioGroup1 = FindControl<forms::TRadioGroup>("RadioGroup1");
  GroupBox1 = FindControl<forms::TGroupBox>("GroupBox1");
  lblProgress = FindControl<forms::TLabel>("lblProgress");
  opLowPrec = FindControl<forms::TRadioButton>("opLowPrec");
  opHighPrec = FindControl<forms::TRadioButton>("opHighPrec");
  for (const forms::ControlDesign& control : kForm1Controls) {
    if (control.name == std::string_view("lblProgress")) status_text_ = control.caption;
  }
}

PrecisionModel TForm1::SelectedPrecisionModel() const {
  return opHighPrec->Checked() ? PrecisionModel::High : PrecisionModel::Low;
}

void TForm1::Button1Click(forms::TObject* /*Sender*/) {
  // The run blocks the event loop, so no input reaches the window while it
  // lasts (but while it waits for another conversion, below); an event that
  // comes back here then must not start a second run inside the first.
  if (run_in_progress_) return;
  run_in_progress_ = true;
  struct RunEnds {
    bool& flag;
    ~RunEnds() { flag = false; }
  } run_ends{run_in_progress_};

  const PrecisionModel model = SelectedPrecisionModel();
  const std::string shown_before = status_text_;
  const auto show = [this](const std::string& text) {
    status_text_ = text;
    lblProgress->SetCaption(text);
  };
  // While another conversion holds the directory, the window says so and
  // keeps handling its events, so it can be moved, repainted and closed,
  // but drops clicks and keys: the precision choice stays the one the run
  // converts. A close gives the wait up, and the window closes once the
  // run has left.
  const StatusOperations status{show, [this] { Repaint(); },
                                [this](const std::string&, long) {
                                  lblProgress->SetCaption(kWaitingText);
                                  Repaint();
                                },
                                [this] {
                                  forms::TApplication::ProcessMessagesDroppingInput();
                                  return !close_requested_;
                                }};
  const std::unique_ptr<FileSystem> files = MakeFileSystem(".");
  RunOptions options;
  options.lock_wait_ms = lock_wait_ms;
  try {
    ConversionRun(model, status, *files, *files, options);
  } catch (const ELockNotGranted&) {
    // The wait has given up: the status shows again what it showed before.
    show(shown_before);
    Repaint();
    if (!close_requested_) throw;
  }
  if (close_requested_) {
    run_in_progress_ = false;
    Close();
  }
}

bool TForm1::CloseQuery() {
  if (!run_in_progress_) return true;
  close_requested_ = true;
  return false;
}

}  // namespace keldo
