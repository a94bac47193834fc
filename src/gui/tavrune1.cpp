#include "gui/tavrune1.hpp"

#include <string>

#include "gui/forms/application.hpp"
#include "gui/forms/display_text.hpp"
#include "keldo/errors.hpp"
#include "keldo/run/conversion_run.hpp"

namespace keldo {

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : forms::TForm(parent) {
  setupUi(ClientArea());
  AdoptDesign({{"Button1Click", [this](QObject* sender) { Button1Click(sender); }}});
}

PrecisionModel TForm1::SelectedPrecisionModel() const {
  return opHighPrec->isChecked() ? PrecisionModel::High : PrecisionModel::Low;
}

void TForm1::Button1Click(QObject* /*Sender*/) {
  // The run blocks the event loop, so no input reaches the window while it
  // lasts; only an event sent directly (not through the loop) could come
  // back here, and it must not start a second run inside the first.
  if (run_in_progress_) return;
  run_in_progress_ = true;
  struct RunEnds {
    bool& flag;
    ~RunEnds() { flag = false; }
  } run_ends{run_in_progress_};

  const PrecisionModel model = SelectedPrecisionModel();
  const auto show = [this](const std::string& text) {
    lblProgress->setText(forms::DisplayText(text));
  };
  // While another conversion holds the directory, the window says so and
  // keeps handling its events, so it can be moved, repainted and closed; a
  // close gives the wait up, and the window closes once the run has left.
  const StatusOperations status{
      show, [this] { repaint(); },
      [this, show](const std::string&, long) {
        show(kWaitingText);
        repaint();
      },
      [this] {
        forms::TApplication::ProcessMessages();
        return !close_requested_;
      }};
  try {
    ConversionRun(model, status);
  } catch (const ELockNotGranted&) {
    if (!close_requested_) throw;
  }
  if (close_requested_) {
    run_in_progress_ = false;
    close();
  }
}

bool TForm1::CloseQuery() {
  if (!run_in_progress_) return true;
  close_requested_ = true;
  return false;
}

}  // namespace keldo
