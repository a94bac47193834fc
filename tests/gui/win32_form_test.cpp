// The main window on the Win32 forms backend, run under wine on a virtual X
// screen (or on Windows): the controls found by their window handles and
// checked against the design table that both backends build from, the
// start-up state, Tab order, Enter on Start, the radio buttons, the status
// texts of a run as painted, the failure box (text, owner, one OK button,
// the form disabled while it is open, the focus before and after it),
// resizing, the application title and window, the scaling rule with the
// real font, and the start requests nCmdShow of the real program.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// After <windows.h>, whose types they use.
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gui/forms/win32/application.hpp"
#include "gui/forms/win32/text.hpp"
#include "gui/tavrune1.hpp"
#include "gui/tavrune1_design.hpp"
#include "gui/window_start.hpp"
#include "keldo/io/windows_file_system.hpp"
#include "keldo/run/planet_table.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/current_directory.hpp"
#include "support/temp_dir.hpp"

namespace keldo {
namespace {

// The buffer has one place more than the reported length, for the terminating null. The result is
// then cut to the count GetWindowTextW really copied, since the length reported beforehand may be
// larger than the text. A window with no text gives an empty string.
std::wstring WindowText(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

// The zeroed buffer yields an empty string when the call writes nothing, as for the null handle
// FocusName passes when no window has the focus.
std::wstring ClassName(HWND window) {
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 256);
  return name;
}

LONG_PTR Style(HWND window) { return ::GetWindowLongPtrW(window, GWL_STYLE); }

// The rectangle of `window` in the client area of its parent.
RECT PlaceInParent(HWND window) {
  // GetWindowRect answers in screen coordinates. A RECT is laid out as two POINTs, its corners, so
  // one MapWindowPoints call with a count of 2 moves both into the parent's client area.
  RECT place;
  ::GetWindowRect(window, &place);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(window), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// Written as "left,top widthxheight": the edges 58, 77, 459, 274 give "58,77 401x197". DesignRect
// must keep the same form, because the tests compare the two as strings, which also makes a
// failure readable.
std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

std::string DesignRect(const forms::ControlDesign& c) {
  return std::to_string(c.left) + "," + std::to_string(c.top) + " " + std::to_string(c.width) +
         "x" + std::to_string(c.height);
}

using testing::CurrentDirectory;

// What one failure box showed, seen from a hook on the thread's windows.
struct ShownBox {
  std::wstring text;
  std::wstring caption;
  HWND owner = nullptr;
  int buttons = 0;
  std::wstring button_text;
  bool has_icon = false;
  // Taken while the box is open; false means the form could not be used behind it.
  bool form_enabled = true;
};

// Sees every message box the thread opens, records it and closes it with
// OK, as a user would.
class BoxWatch {
 public:
  // A hook procedure gets no user pointer, so Hook finds its object through the static current_.
  // When two watches live at once, the one made last does the recording.
  BoxWatch() {
    current_ = this;
    // A null module with the current thread's id makes this a hook for this thread alone, whose
    // procedure lies in this program. Boxes opened by another thread or process are not seen.
    hook_ = ::SetWindowsHookExW(WH_CBT, Hook, nullptr, ::GetCurrentThreadId());
  }
  ~BoxWatch() {
    ::UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  BoxWatch(const BoxWatch&) = delete;
  BoxWatch& operator=(const BoxWatch&) = delete;

  const std::vector<ShownBox>& Boxes() const { return boxes_; }

 private:
  // Called by EnumChildWindows for each child of the box, with the ShownBox to fill passed through
  // `data`. Hidden buttons are not counted; with several visible ones button_text keeps the last,
  // so it is meaningful when buttons is 1.
  static BOOL CALLBACK CountButton(HWND child, LPARAM data) {
    auto* box = reinterpret_cast<ShownBox*>(data);
    if (ClassName(child) == L"Button" && (Style(child) & WS_VISIBLE) != 0) {
      ++box->buttons;
      box->button_text = WindowText(child);
    }
    if (ClassName(child) == L"Static" && (Style(child) & SS_TYPEMASK) == SS_ICON) {
      box->has_icon = true;
    }
    // TRUE keeps the enumeration going; FALSE would end it at this child and leave the later ones
    // uncounted.
    return TRUE;
  }
  static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam) {
    // HCBT_ACTIVATE comes just before a window is activated. By then the box has its text, buttons
    // and icon, which it would not have yet when its window is being created.
    if (code == HCBT_ACTIVATE && current_ != nullptr) {
      auto* window = reinterpret_cast<HWND>(wparam);
      // The system's class for dialogs, which message boxes use. Other windows the thread
      // activates, the form among them, pass through unrecorded.
      if (ClassName(window) == L"#32770") {
        ShownBox box;
        box.caption = WindowText(window);
        // MessageBox gives its text control the id 0xFFFF.
        box.text = WindowText(::GetDlgItem(window, 0xFFFF));
        box.owner = ::GetWindow(window, GW_OWNER);
        ::EnumChildWindows(window, CountButton, reinterpret_cast<LPARAM>(&box));
        box.form_enabled = Form1 != nullptr && ::IsWindowEnabled(Form1->Handle()) != FALSE;
        // OK is posted, not sent, after the record is made: the box handles it in its own message
        // loop once activation is over. Sending it here would end the box in the middle of being
        // activated.
        current_->boxes_.push_back(box);
        ::PostMessageW(window, WM_COMMAND, IDOK, 0);
      }
    }
    // The next hook's answer is passed on unchanged, because a nonzero result would forbid the
    // activation.
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
  }

  inline static BoxWatch* current_ = nullptr;
  HHOOK hook_ = nullptr;
  std::vector<ShownBox> boxes_;
};

// Records the label's text each time it is painted.
class PaintedTexts {
 public:
  // Watch runs ahead of the label's own window procedure. The procedure and the id together name
  // the subclass, so the destructor must pass the same pair to take it off again.
  explicit PaintedTexts(HWND label) : label_(label) {
    ::SetWindowSubclass(label_, Watch, 7, reinterpret_cast<DWORD_PTR>(this));
  }
  ~PaintedTexts() { ::RemoveWindowSubclass(label_, Watch, 7); }
  PaintedTexts(const PaintedTexts&) = delete;
  PaintedTexts& operator=(const PaintedTexts&) = delete;

  const std::vector<std::string>& Texts() const { return texts_; }
  // Called at each WM_PAINT of the label, also when the text has not changed, and before the label
  // draws. A callback that should act once has to remember that it did.
  std::function<void()> on_paint;

 private:
  static LRESULT CALLBACK Watch(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                DWORD_PTR data) {
    if (message == WM_PAINT) {
      auto* self = reinterpret_cast<PaintedTexts*>(data);
      const std::string text = forms::Narrow(WindowText(window));
      // Repaints of an unchanged text are folded into one entry, so uncovering the window adds
      // nothing. A text that returns after a different one is recorded again.
      if (self->texts_.empty() || self->texts_.back() != text) self->texts_.push_back(text);
      if (self->on_paint) self->on_paint();
    }
    return ::DefSubclassProc(window, message, wparam, lparam);
  }

  HWND label_;
  std::vector<std::string> texts_;
};

// The texts a complete run should paint, in order: all years of one planet, from the model's first
// year through kLastYear, before the next planet in the table.
std::vector<std::string> ProcessingTexts(PrecisionModel model) {
  std::vector<std::string> texts;
  for (const Planet& planet : PlanetTable) {
    for (int year = FirstYear(model); year <= kLastYear; ++year) {
      texts.push_back("Processing file: " + std::string(planet.base_name) + " " +
                      std::to_string(year));
    }
  }
  return texts;
}

// The tab stops of the design in Tab's order (depth first, each parent's
// children by tab order), with `selected` the radio button selected now.
std::vector<std::string_view> DesignTabStops(std::string_view parent, std::string_view selected) {
  std::vector<const forms::ControlDesign*> children;
  for (const forms::ControlDesign& control : kForm1Design.controls) {
    // A control without a tab order is left out together with everything inside it. The filter
    // also makes it valid for the sort below to dereference tab_order.
    if (control.parent == parent && control.tab_order) children.push_back(&control);
  }
  std::sort(children.begin(), children.end(),
            [](auto* a, auto* b) { return *a->tab_order < *b->tab_order; });
  std::vector<std::string_view> stops;
  for (const forms::ControlDesign* child : children) {
    // Group boxes, labels, panels and the radio button that is not selected are no stops
    // themselves, but the recursion below still looks inside them. A control comes before its own
    // children, and the recursion ends at controls that have none.
    if (child->kind == forms::ControlKind::Button ||
        (child->kind == forms::ControlKind::RadioButton && child->name == selected)) {
      stops.push_back(child->name);
    }
    for (std::string_view inner : DesignTabStops(child->name, selected)) stops.push_back(inner);
  }
  return stops;
}

// One TApplication serves the whole suite, while each test gets a new TForm1. The global Form1 has
// to point at that form for as long as it lives, since Pump and BoxWatch reach the window through
// it. The helpers act on the real window handles, so that input takes the path a user's would.
class Win32FormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    application_ = new forms::TApplication;
  }
  static void TearDownTestSuite() {
    delete application_;
    application_ = nullptr;
  }
  void SetUp() override {
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    // The application's first form is its main form; each test shows its
    // own as the program would.
    ::ShowWindow(form_->Handle(), SW_SHOWNORMAL);
    ::SetForegroundWindow(form_->Handle());
    ::SetActiveWindow(form_->Handle());
    // Handles the messages that showing and activating the form left in the queue, so a test
    // starts with the window settled.
    Pump();
  }
  void TearDown() override {
    // Cleared before the form is destroyed, so that the last Pump and any hook find no form
    // instead of a dead one. That Pump takes leftover messages off the queue before the next test
    // starts.
    Form1 = nullptr;
    form_.reset();
    Pump();
  }
  static void Pump() {
    MSG message;
    // At most 50 messages a call: a window that keeps asking to be painted would otherwise hold
    // the loop for ever. A test that may leave more behind has to call Pump again.
    for (int round = 0; round < 50 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++round) {
      // IsDialogMessageW turns Tab and Enter into moves and clicks; what it has handled must not
      // be dispatched a second time. The handle is asked for anew each round because a message may
      // have closed the form, and then messages are simply dispatched.
      if (form_handle() != nullptr && ::IsDialogMessageW(form_handle(), &message)) continue;
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  static HWND form_handle() { return Form1 != nullptr ? Form1->Handle() : nullptr; }
  // A key pressed on the focused control, through the message loop.
  static void Press(WPARAM key) {
    // Read once, so the release goes to the same control as the press even if the key moves the
    // focus. The last arguments are the key data: a repeat count of 1, and for the release also
    // the two top bits that mark a key that was down and is going up.
    HWND focus = ::GetFocus();
    ::PostMessageW(focus, WM_KEYDOWN, key, 1);
    ::PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
    Pump();
  }
  // Null for a name the form does not have.
  HWND Handle(std::string_view name) const {
    forms::TControl* control = form_->Find(name);
    return control != nullptr ? control->Handle() : nullptr;
  }
  // The name of the focused control, or the window class in brackets when the focus is elsewhere,
  // so a failed comparison tells where it went.
  std::string FocusName() const {
    forms::TControl* control = form_->FindByHandle(::GetFocus());
    return control != nullptr ? control->Name()
                              : "(not a control: " + forms::Narrow(ClassName(::GetFocus())) + ")";
  }
  // BM_CLICK is sent, so the click's handler, a whole conversion for Start, has finished before
  // Pump handles what is left in the queue.
  void Click(HWND button) {
    ::SendMessageW(button, BM_CLICK, 0, 0);
    Pump();
  }
  std::string Status() const { return forms::Narrow(WindowText(form_->lblProgress->Handle())); }

  inline static forms::TApplication* application_ = nullptr;
  std::unique_ptr<TForm1> form_;
};

TEST_F(Win32FormTest, EveryControlFollowsTheDesignTable) {
  const HFONT font =
      reinterpret_cast<HFONT>(::SendMessageW(form_->Button1->Handle(), WM_GETFONT, 0, 0));
  LOGFONTW logical{};
  ASSERT_NE(::GetObjectW(font, sizeof logical, &logical), 0);
  EXPECT_EQ(std::wstring(logical.lfFaceName), forms::WideDisplayText(kForm1Design.font.name));
  EXPECT_EQ(logical.lfHeight,
            -::MulDiv(kForm1Design.font.points, kForm1Design.pixels_per_inch, 72));
  EXPECT_EQ(logical.lfWeight, FW_NORMAL);
  for (const forms::ControlDesign& control : kForm1Design.controls) {
    SCOPED_TRACE(std::string(control.name));
    HWND window = Handle(control.name);
    ASSERT_NE(window, nullptr);
    HWND parent = control.parent == kForm1Design.name ? form_->Handle() : Handle(control.parent);
    EXPECT_EQ(::GetParent(window), parent);
    EXPECT_EQ(Describe(PlaceInParent(window)), DesignRect(control));
    EXPECT_EQ(WindowText(window), forms::WideDisplayText(control.caption));
    EXPECT_EQ(WindowText(window).find(L'&'), std::wstring::npos);
    EXPECT_EQ((Style(window) & WS_TABSTOP) != 0, forms::IsTabStopAtStart(control));
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)), font);
    const LONG_PTR type = Style(window) & BS_TYPEMASK;
    switch (control.kind) {
      case forms::ControlKind::Button:
        EXPECT_EQ(ClassName(window), L"Button");
        EXPECT_EQ(type, BS_PUSHBUTTON);  // not a default button
        break;
      case forms::ControlKind::GroupBox:
      case forms::ControlKind::RadioGroup:
        EXPECT_EQ(ClassName(window), L"Button");
        EXPECT_EQ(type, BS_GROUPBOX);
        break;
      case forms::ControlKind::RadioButton:
        EXPECT_EQ(ClassName(window), L"Button");
        EXPECT_EQ(type, BS_AUTORADIOBUTTON);
        EXPECT_EQ(::SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED, control.checked);
        EXPECT_EQ(Style(window) & BS_LEFTTEXT, 0);  // the caption right of the circle
        break;
      case forms::ControlKind::Label:
        EXPECT_EQ(ClassName(window), L"Static");
        EXPECT_EQ(Style(window) & SS_TYPEMASK, SS_LEFTNOWORDWRAP);
        EXPECT_NE(Style(window) & SS_NOPREFIX, 0);
        break;
      case forms::ControlKind::Panel:
        EXPECT_EQ(ClassName(window), L"TPanel");
        break;
    }
  }
  // The radio buttons lie over the frame, as its siblings, stacked above it.
  HWND frame = form_->RadioGroup1->Handle();
  for (HWND radio : {form_->opLowPrec->Handle(), form_->opHighPrec->Handle()}) {
    EXPECT_EQ(::GetParent(radio), ::GetParent(frame));
    bool above = false;
    for (HWND w = ::GetWindow(frame, GW_HWNDPREV); w != nullptr; w = ::GetWindow(w, GW_HWNDPREV)) {
      above = above || w == radio;
    }
    EXPECT_TRUE(above);
  }
  EXPECT_EQ(::GetWindow(frame, GW_CHILD), nullptr);
}

TEST_F(Win32FormTest, WindowStartsAsDesigned) {
  HWND window = form_->Handle();
  EXPECT_EQ(WindowText(window), forms::WideDisplayText(kForm1Design.caption));
  EXPECT_EQ(ClassName(window), L"T" + forms::WideDisplayText(kForm1Design.name));
  RECT outer;
  ::GetWindowRect(window, &outer);
  EXPECT_EQ(Describe(outer),
            std::to_string(kForm1Design.left) + "," + std::to_string(kForm1Design.top) + " " +
                std::to_string(kForm1Design.width) + "x" + std::to_string(kForm1Design.height));
  constexpr LONG_PTR kBorder =
      WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CAPTION;
  EXPECT_EQ(Style(window) & kBorder, kBorder);
  EXPECT_EQ(::GetWindow(window, GW_OWNER), application_->Handle());
  EXPECT_EQ(::GetClassLongPtrW(window, GCLP_HBRBACKGROUND),
            reinterpret_cast<LONG_PTR>(::GetSysColorBrush(COLOR_BTNFACE)));
  EXPECT_NE(::GetClassLongPtrW(window, GCLP_HICON), 0);
  EXPECT_EQ(Status(), "Idle");
  EXPECT_EQ(form_->SelectedPrecisionModel(), PrecisionModel::Low);
  EXPECT_EQ(FocusName(), "Button1");
}

TEST_F(Win32FormTest, ApplicationWindowCarriesTheTitle) {
  HWND app = application_->Handle();
  EXPECT_EQ(application_->Title(), L"win32_form_test");
  EXPECT_EQ(WindowText(app), application_->Title());
  EXPECT_EQ(::GetWindow(app, GW_OWNER), nullptr);
  RECT place;
  ::GetWindowRect(app, &place);
  EXPECT_EQ(place.right - place.left, 0);
  EXPECT_EQ(place.bottom - place.top, 0);
  EXPECT_NE(application_->Icon(), nullptr);
  EXPECT_NE(application_->SmallIcon(), nullptr);
  ICONINFO info{};
  ASSERT_TRUE(::GetIconInfo(application_->Icon(), &info));
  BITMAP image{};
  ::GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof image, &image);
  EXPECT_EQ(image.bmWidth, ::GetSystemMetrics(SM_CXICON));
  if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
}

TEST(Win32ApplicationTitle, FollowsTheExecutableName) {
  const struct {
    std::wstring path;
    std::wstring title;
  } cases[] = {
      {L"C:\\Program Files\\TOOL.EXE", L"Tool"},
      {L"C:\\x\\my.tool.exe", L"my"},
      {L"C:\\a.b\\c.d\\Prog", L"Prog"},
      {L"Keldo.bin", L"Keldo"},
      {L"C:\\a\\.hidden", L""},
      {L"", L""},
      {L"C:\\a\\\u00C9COLE.exe", L"\u00C9cole"},
      {L"C:/a/tAvRuNe.exe", L"tavrune"},
      // 320 characters: from the piece that ends at the 255th character.
      {L"C:\\" + std::wstring(246, L'a') + L"\\Folder\\" + std::wstring(51, L'b') +
           L"\\TAVRUNE.EXE",
       L"Folde"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(forms::TApplication::TitleOf(c.path), c.title) << forms::Narrow(c.path);
}

TEST(Win32DisplayText, KeepsEveryByte) {
  // A byte from 0x80 up is not valid UTF-8 on its own and must come out as the character of the
  // same number, not be dropped, replaced or sign-extended. The last check shows the other side:
  // the valid pair C3 A9 becomes one character.
  for (int byte = 1; byte < 256; ++byte) {
    const std::wstring shown = forms::WideDisplayText(std::string(1, static_cast<char>(byte)));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(static_cast<int>(shown[0]), byte);
  }
  EXPECT_EQ(forms::WideDisplayText("caf\xC3\xA9"), L"caf\u00E9");
}

TEST_F(Win32FormTest, TabMovesBetweenStartAndTheSelectedButton) {
  for (const char* selected : {"opLowPrec", "opHighPrec"}) {
    SCOPED_TRACE(selected);
    Click(Handle(selected));
    const std::vector<std::string_view> stops = DesignTabStops(kForm1Design.name, selected);
    // Start and the selected radio button. The count is fixed here so that an empty list cannot
    // let the loop below pass without checking anything.
    ASSERT_EQ(stops.size(), 2u);
    ::SetFocus(Handle(stops.front()));
    // Two full rounds: with 2 stops, i runs from 1 to 4 and the expected index is 1, 0, 1, 0, so
    // going back from the last stop to the first is checked twice.
    for (std::size_t i = 1; i <= 2 * stops.size(); ++i) {
      Press(VK_TAB);
      EXPECT_EQ(FocusName(), stops[i % stops.size()]);
    }
  }
}

TEST_F(Win32FormTest, RadioButtonsExcludeEachOtherAndCarryTheTabStop) {
  // Four characters: capitals for the checked button, small letters for the one with the tab stop,
  // dashes for neither. "-H-h" means High is checked and Tab stops there.
  const auto state = [this] {
    return std::string(form_->opLowPrec->Checked() ? "L" : "-") +
           (form_->opHighPrec->Checked() ? "H" : "-") +
           ((Style(form_->opLowPrec->Handle()) & WS_TABSTOP) ? "l" : "-") +
           ((Style(form_->opHighPrec->Handle()) & WS_TABSTOP) ? "h" : "-");
  };
  const struct {
    const char* click;
    const char* state;
    PrecisionModel model;
  } steps[] = {{"opHighPrec", "-H-h", PrecisionModel::High},
               {"opHighPrec", "-H-h", PrecisionModel::High},
               {"opLowPrec", "L-l-", PrecisionModel::Low},
               {"RadioGroup1", "L-l-", PrecisionModel::Low}};
  EXPECT_EQ(state(), "L-l-");
  for (const auto& step : steps) {
    Click(Handle(step.click));
    EXPECT_EQ(state(), step.state) << step.click;
    EXPECT_EQ(form_->SelectedPrecisionModel(), step.model);
  }
}

TEST_F(Win32FormTest, StartRunsAndPaintsEachFileWhileItRuns) {
  // High comes first because the form starts with Low; this way each click on a radio button
  // really changes the model.
  for (PrecisionModel model : {PrecisionModel::High, PrecisionModel::Low}) {
    testing::TempDir dir;
    testing::WriteDataSet(dir.Path(), model, 1);
    CurrentDirectory in_dir(dir.Path());
    Click(model == PrecisionModel::High ? form_->opHighPrec->Handle() : form_->opLowPrec->Handle());
    for (int run = 1; run <= 2; ++run) {
      // Removed before each run, so that finding the file afterwards proves this run wrote it; on
      // the first run there is nothing to remove. elsat.pas stays, so the second run also meets an
      // existing unit.
      std::filesystem::remove(dir / "ixsat.pas");
      PaintedTexts painted(form_->lblProgress->Handle());
      BoxWatch boxes;
      Click(form_->Button1->Handle());
      EXPECT_TRUE(boxes.Boxes().empty());
      EXPECT_EQ(painted.Texts(), ProcessingTexts(model));
      EXPECT_EQ(Status(), "Processing Complete...");
      EXPECT_TRUE(testing::ReadBytes(dir / "ixsat.pas").ends_with("end.\r\n"));
      EXPECT_TRUE(testing::ReadBytes(dir / "elsat.pas").ends_with("end.\r\n"));
    }
  }
}

// The pixels of `area` of `window` darker than the button face: the strokes
// of its text, as they stand in the window's surface at this moment.
int TextPixels(HWND window, RECT area) {
  HDC dc = ::GetDC(window);
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const COLORREF pixel = ::GetPixel(dc, x, y);
      if (pixel != CLR_INVALID && GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 3 * 96) {
        ++count;
      }
    }
  }
  ::ReleaseDC(window, dc);
  return count;
}

// Each status text of a run is painted over the one before it: when the
// label is about to paint its new text, the old one is still on the
// screen, and so is the caption of the Status frame around it. A repaint
// that erased the whole window first would show the frame blank between
// the two.
TEST_F(Win32FormTest, StatusTextsPaintWithoutBlankingTheStatusFrame) {
  testing::TempDir dir;
  testing::WriteDataSet(dir.Path(), PrecisionModel::Low, 1);
  CurrentDirectory in_dir(dir.Path());
  HWND label = form_->lblProgress->Handle();
  HWND frame = form_->GroupBox1->Handle();
  RECT label_area;
  ::GetClientRect(label, &label_area);
  RECT caption_area;
  ::GetClientRect(frame, &caption_area);
  caption_area.bottom = caption_area.top + 12;  // the caption "Status" on the frame line
  caption_area.right = caption_area.left + 60;
  ASSERT_GT(TextPixels(label, label_area), 0);
  ASSERT_GT(TextPixels(frame, caption_area), 0);
  PaintedTexts painted(label);
  std::vector<std::string> blank;
  painted.on_paint = [&] {
    const std::string& painting = painted.Texts().back();
    if (TextPixels(label, label_area) == 0) blank.push_back("label before " + painting);
    if (TextPixels(frame, caption_area) == 0) blank.push_back("frame before " + painting);
  };
  BoxWatch boxes;
  ::SendMessageW(form_->Button1->Handle(), BM_CLICK, 0, 0);  // the run alone, no Pump
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(painted.Texts(), ProcessingTexts(PrecisionModel::Low));
  EXPECT_EQ(blank, std::vector<std::string>{});
}

// Input given while a run lasts waits for it: the run keeps its model, and
// what was given is handled once it has ended -- a close request too.
TEST_F(Win32FormTest, InputDuringARunWaitsForItsEnd) {
  testing::TempDir dir;
  // Both data sets lie in the directory, because the click on High given during the first run
  // makes the second run read the other one.
  testing::WriteDataSet(dir.Path(), PrecisionModel::Low, 1);
  testing::WriteDataSet(dir.Path(), PrecisionModel::High, 1);
  CurrentDirectory in_dir(dir.Path());
  PaintedTexts painted(form_->lblProgress->Handle());
  bool posted = false;
  painted.on_paint = [&] {
    // Posts once, at the first painted file text, when the run is certainly under way. back() is
    // valid here because Watch stores the text before it calls on_paint.
    if (posted || painted.Texts().back().rfind("Processing file", 0) != 0) return;
    posted = true;
    ::PostMessageW(form_->opHighPrec->Handle(), BM_CLICK, 0, 0);
    ::PostMessageW(form_->Button1->Handle(), BM_CLICK, 0, 0);
  };
  BoxWatch boxes;
  ::SendMessageW(form_->Button1->Handle(), BM_CLICK, 0, 0);  // no Pump: the run alone
  // Without this the checks below could pass with no input given at all.
  ASSERT_TRUE(posted);
  EXPECT_EQ(painted.Texts(), ProcessingTexts(PrecisionModel::Low));
  EXPECT_EQ(Status(), "Processing Complete...");
  // The click is still in the queue: the run painted its texts without dispatching posted
  // messages.
  EXPECT_FALSE(form_->opHighPrec->Checked());
  Pump();  // the clicks given during the run: High, then a second run
  EXPECT_TRUE(form_->opHighPrec->Checked());
  std::vector<std::string> both_runs = ProcessingTexts(PrecisionModel::Low);
  for (const std::string& text : ProcessingTexts(PrecisionModel::High)) both_runs.push_back(text);
  painted.on_paint = nullptr;
  std::vector<std::string> files = painted.Texts();
  // The text at the end of the first run is dropped if it was painted, leaving the file texts of
  // the Low run followed by those of the High run.
  std::erase(files, "Processing Complete...");
  EXPECT_EQ(files, both_runs);
  EXPECT_TRUE(boxes.Boxes().empty());

  painted.on_paint = [&] {
    if (painted.Texts().back() == "Processing file: mars 1995") {
      ::PostMessageW(form_->Handle(), WM_CLOSE, 0, 0);
    }
  };
  ::SendMessageW(form_->Button1->Handle(), BM_CLICK, 0, 0);
  EXPECT_NE(form_->Handle(), nullptr);  // still open: the request waits
  EXPECT_EQ(Status(), "Processing Complete...");
  Pump();
  // The form's handle becomes null once its window is destroyed, which is how the tests tell a
  // closed form.
  EXPECT_EQ(form_->Handle(), nullptr);  // closed once the run was over
}

// While another conversion holds the directory the window says so, keeps
// handling its input, and a close gives the wait up: the window closes
// once the run has left, and nothing is written.
TEST_F(Win32FormTest, CloseWhileWaitingForAnotherConversion) {
  testing::TempDir dir;
  testing::WriteDataSet(dir.Path(), PrecisionModel::Low, 1);
  testing::WriteBytes(dir / "ixsat.pas", "earlier ixsat");
  testing::WriteBytes(dir / "elsat.pas", "earlier elsat");
  const std::set<std::string> before = testing::Listing(dir.Path());
  CurrentDirectory in_dir(dir.Path());
  // Held by another thread: the thread that holds a mutex is granted it
  // again at once.
  std::promise<void> holding;
  std::promise<void> release;
  std::thread holder([&, done = release.get_future()] {
    WindowsFileSystem files(dir.Path());
    const auto lock = files.LockDirectory("", {});
    holding.set_value();
    done.wait_for(std::chrono::seconds(60));
  });
  struct Release {
    std::promise<void>& release;
    std::thread& holder;
    ~Release() {
      release.set_value();
      holder.join();
    }
  } release_at_end{release, holder};
  holding.get_future().wait();

  PaintedTexts painted(form_->lblProgress->Handle());
  bool posted = false;
  painted.on_paint = [&] {
    if (posted || painted.Texts().back() != TForm1::kWaitingText) return;
    posted = true;
    // A mouse click on High while the run waits: the wait drops it, so the
    // model of the waiting run stays the one shown. The close is delivered
    // by the message loop the waiting window keeps running.
    const HWND high = form_->opHighPrec->Handle();
    ::PostMessageW(high, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::PostMessageW(high, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    ::PostMessageW(form_->Button1->Handle(), BM_CLICK, 0, 0);
    ::PostMessageW(form_->Handle(), WM_CLOSE, 0, 0);
  };
  BoxWatch boxes;
  ::SendMessageW(form_->Button1->Handle(), BM_CLICK, 0, 0);
  ASSERT_TRUE(posted);
  // No Pump since: only the wait can have seen the posted click.
  EXPECT_TRUE(form_->opLowPrec->Checked());
  EXPECT_FALSE(form_->opHighPrec->Checked());
  EXPECT_TRUE(boxes.Boxes().empty());
  // The wait given up, the status line shows again what it showed before.
  EXPECT_EQ(painted.Texts(), (std::vector<std::string>{TForm1::kWaitingText, "Idle"}));
  Pump();
  EXPECT_EQ(form_->Handle(), nullptr);  // closed once the run had left
  EXPECT_EQ(testing::ReadBytes(dir / "ixsat.pas"), "earlier ixsat");
  EXPECT_EQ(testing::ReadBytes(dir / "elsat.pas"), "earlier elsat");
  EXPECT_EQ(testing::Listing(dir.Path()), before);
}

TEST_F(Win32FormTest, MissingFileShowsOneBoxOwnedByTheApplication) {
  testing::TempDir dir;
  testing::WriteDataSet(dir.Path(), PrecisionModel::Low, 1);
  // One file in the middle of the set is missing, so the run gets through the earlier ones and
  // stops with the status still naming this one.
  std::filesystem::remove(dir / "lowprec/jupiter.2004");
  CurrentDirectory in_dir(dir.Path());
  ::SetFocus(form_->Button1->Handle());
  BoxWatch boxes;
  Click(form_->Button1->Handle());
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  const ShownBox& box = boxes.Boxes().front();
  EXPECT_EQ(box.text, L"File not found.");
  EXPECT_EQ(box.caption, application_->Title());
  EXPECT_EQ(box.owner, application_->Handle());
  EXPECT_EQ(box.buttons, 1);
  EXPECT_EQ(box.button_text, L"OK");
  EXPECT_TRUE(box.has_icon);
  // Recorded by the hook while the box was open; the checks after it look at the form once the box
  // has gone.
  EXPECT_FALSE(box.form_enabled);
  EXPECT_EQ(Status(), "Processing file: jupiter 2004");
  // After OK: enabled, active, the focus back on Start, and usable.
  EXPECT_TRUE(::IsWindowEnabled(form_->Handle()));
  EXPECT_EQ(::GetActiveWindow(), form_->Handle());
  EXPECT_EQ(FocusName(), "Button1");
  // With the file put back, the same form must run to the end, which shows that the failure left
  // nothing behind that stops a later run.
  testing::WriteBytes(dir / "lowprec/jupiter.2004", testing::SampleCoefficientFile(2, 2004, 1));
  BoxWatch no_boxes;
  Click(form_->Button1->Handle());
  EXPECT_TRUE(no_boxes.Boxes().empty());
  EXPECT_EQ(Status(), "Processing Complete...");
}

TEST_F(Win32FormTest, ReadOnlyUnitShowsAccessDeniedAndLeavesTheStatus) {
  testing::TempDir dir;
  testing::WriteDataSet(dir.Path(), PrecisionModel::Low, 1);
  CurrentDirectory in_dir(dir.Path());
  testing::WriteBytes(dir / "ixsat.pas", "unit ixsat;\r\n");
  ASSERT_TRUE(::SetFileAttributesW((dir / "ixsat.pas").c_str(), FILE_ATTRIBUTE_READONLY));
  BoxWatch boxes;
  PaintedTexts painted(form_->lblProgress->Handle());
  Click(form_->Button1->Handle());
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes().front().text, L"File access denied.");
  // The refusal comes before any input file is announced, so the status is still the one from the
  // start.
  EXPECT_EQ(Status(), "Idle");
  for (const std::string& text : painted.Texts()) EXPECT_EQ(text, "Idle");
  ::SetFileAttributesW((dir / "ixsat.pas").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Win32FormTest, EnterClicksStartOnlyWhenItHasTheFocus) {
  // Each run that starts shows exactly one failure box here, so counting boxes counts the clicks
  // on Start.
  testing::TempDir dir;  // empty: a run fails at once
  CurrentDirectory in_dir(dir.Path());
  {
    ::SetFocus(form_->opLowPrec->Handle());
    BoxWatch boxes;
    Press(VK_RETURN);
    EXPECT_TRUE(boxes.Boxes().empty());
  }
  for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_SPACE}}) {
    ::SetFocus(form_->Button1->Handle());
    BoxWatch boxes;
    Press(key);
    Pump();
    EXPECT_EQ(boxes.Boxes().size(), 1u) << key;
    EXPECT_EQ(FocusName(), "Button1");
  }
}

// Positions are taken relative to the parent's client area, so a control that followed the
// window's edge or was shifted by scrolling would show. Both scroll bars are expected at the two
// sizes too small for the controls and neither at 800x600.
TEST_F(Win32FormTest, ResizingMovesNoControl) {
  const struct {
    int width;
    int height;
    bool scroll_bars;
  } sizes[] = {{200, 100, true}, {800, 600, false}, {60, 60, true}};
  for (const auto& size : sizes) {
    ::SetWindowPos(form_->Handle(), nullptr, 0, 0, size.width, size.height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    for (const forms::ControlDesign& control : kForm1Design.controls) {
      EXPECT_EQ(Describe(PlaceInParent(Handle(control.name))), DesignRect(control))
          << control.name << " at " << size.width << "x" << size.height;
    }
    EXPECT_EQ((Style(form_->Handle()) & WS_HSCROLL) != 0, size.scroll_bars) << size.width;
    EXPECT_EQ((Style(form_->Handle()) & WS_VSCROLL) != 0, size.scroll_bars) << size.width;
  }
  ::ShowWindow(form_->Handle(), SW_MAXIMIZE);
  Pump();
  EXPECT_TRUE(::IsZoomed(form_->Handle()));
  for (const forms::ControlDesign& control : kForm1Design.controls) {
    EXPECT_EQ(Describe(PlaceInParent(Handle(control.name))), DesignRect(control)) << control.name;
  }
}

// Shrunk until both scroll bars show and back to the design's size, the
// window needs no scroll bar again, and Start lies whole in the client area.
TEST_F(Win32FormTest, ScrollBarsGoWhenNoLongerNeeded) {
  const struct {
    int width;
    int height;
    bool scroll_bars;
  } sizes[] = {{401, 197, false}, {386, 161, true},  {401, 197, false},
               {200, 100, true},  {401, 197, false}, {800, 600, false}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    ::SetWindowPos(form_->Handle(), nullptr, 0, 0, size.width, size.height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    EXPECT_EQ((Style(form_->Handle()) & WS_HSCROLL) != 0, size.scroll_bars);
    EXPECT_EQ((Style(form_->Handle()) & WS_VSCROLL) != 0, size.scroll_bars);
    if (size.scroll_bars) continue;
    RECT client;
    ::GetClientRect(form_->Handle(), &client);
    const RECT start = PlaceInParent(form_->Button1->Handle());
    EXPECT_LE(start.right, client.right) << Describe(client);
    EXPECT_LE(start.bottom, client.bottom) << Describe(client);
    EXPECT_EQ(Describe(start), DesignRect(*kForm1Design.Find("Button1")));
  }
}

TEST_F(Win32FormTest, LongStatusTextKeepsTheLabelsSize) {
  // Far wider than the label. The label must cut the text off at its stored size, neither growing
  // with it nor wrapping.
  form_->lblProgress->SetCaption("Processing file: " + std::string(200, 'W'));
  form_->Repaint();
  EXPECT_EQ(Describe(PlaceInParent(form_->lblProgress->Handle())),
            DesignRect(*kForm1Design.Find("lblProgress")));
  EXPECT_EQ(Style(form_->lblProgress->Handle()) & SS_TYPEMASK, SS_LEFTNOWORDWRAP);
}

// The rule with the real font: the font grows with the display; the
// controls by the text height measured there over the one measured at the
// design's resolution, unless they measure the same.
TEST(Win32ScalingRule, FollowsTheMeasuredTextHeight) {
  const std::wstring face = forms::WideDisplayText(kForm1Design.font.name);
  const int design_text_height = forms::TForm::MeasureTextHeight(face, 11);
  for (int pixels_per_inch : {96, 120, 144, 192}) {
    SCOPED_TRACE(pixels_per_inch);
    const forms::DesignScaling scaling = forms::ScaleDesign(
        kForm1Design, pixels_per_inch,
        [&](int height) { return forms::TForm::MeasureTextHeight(face, height); });
    const forms::ScaleFactor factor = scaling.controls;
    if (pixels_per_inch == kForm1Design.pixels_per_inch) {
      EXPECT_EQ(scaling.font_height, 11);
      EXPECT_EQ(factor.numerator, factor.denominator);
      continue;
    }
    EXPECT_EQ(scaling.font_height, ::MulDiv(11, pixels_per_inch, 96));
    const int measured = forms::TForm::MeasureTextHeight(face, scaling.font_height);
    if (measured == design_text_height) {
      EXPECT_EQ(factor.numerator, factor.denominator);
    } else {
      EXPECT_EQ(factor.numerator, measured);
      EXPECT_EQ(factor.denominator, design_text_height);
    }
  }
}

// The window on the display at hand: ctest runs this at 96 pixels per inch
// and again with wine's display set to 120 and 144 (win32.cmake).
TEST(Win32ScaledWindow, ControlsFollowTheRuleForThisDisplay) {
  HDC screen = ::GetDC(nullptr);
  const int pixels_per_inch = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  const std::wstring face = forms::WideDisplayText(kForm1Design.font.name);
  const forms::DesignScaling scaling =
      forms::ScaleDesign(kForm1Design, pixels_per_inch,
                         [&](int height) { return forms::TForm::MeasureTextHeight(face, height); });
  const int font_height = scaling.font_height;
  const forms::ScaleFactor factor = scaling.controls;
  std::printf("display %d pixels per inch: font %d pixels, controls x%d/%d\n", pixels_per_inch,
              font_height, factor.numerator, factor.denominator);
  TForm1 form;
  EXPECT_EQ(form.DesignScale().numerator, factor.numerator);
  EXPECT_EQ(form.DesignScale().denominator, factor.denominator);
  LOGFONTW logical{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(form.Button1->Handle(), WM_GETFONT, 0, 0)),
               sizeof logical, &logical);
  EXPECT_EQ(logical.lfHeight, -font_height);
  const auto scaled = [&](int v) { return ::MulDiv(v, factor.numerator, factor.denominator); };
  for (const forms::ControlDesign& control : kForm1Design.controls) {
    forms::ControlDesign expected = control;
    expected.left = scaled(control.left);
    expected.top = scaled(control.top);
    expected.width = scaled(control.width);
    expected.height = scaled(control.height);
    EXPECT_EQ(Describe(PlaceInParent(form.Find(control.name)->Handle())), DesignRect(expected))
        << control.name;
  }
  // The window's own position and outer size stay as stored.
  RECT outer;
  ::GetWindowRect(form.Handle(), &outer);
  EXPECT_EQ(Describe(outer), "58,77 401x197");
}

// The real program, started as a shortcut or `start /max` starts it.
HWND WaitForWindow(const wchar_t* window_class, const wchar_t* caption, HANDLE process) {
  // Tries up to 300 times, about 30 seconds. The wait on the process doubles as the pause between
  // tries, and a program that ends before showing its window gives null at once.
  for (int i = 0; i < 300; ++i) {
    if (HWND window = ::FindWindowW(window_class, caption)) return window;
    if (::WaitForSingleObject(process, 100) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

TEST(Win32Program, StartRequestDecidesHowTheWindowShows) {
  const struct {
    WORD show;
    bool maximized;
    bool application_minimized;
  } starts[] = {{SW_SHOWNORMAL, false, false},
                {SW_SHOWMAXIMIZED, true, false},
                {SW_SHOWMINNOACTIVE, false, true}};
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "lowprec");  // no folder dialog first
  for (const auto& start : starts) {
    SCOPED_TRACE(start.show);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = start.show;
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + forms::WideDisplayText(KELDO_TAVRUNE_BINARY) + L"\"";
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 dir.Path().c_str(), &startup, &process));
    HWND form = WaitForWindow(L"TForm1", L"KELDO Converter", process.hProcess);
    HWND app = WaitForWindow(L"TApplication", L"tavrune", process.hProcess);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(app, nullptr);
    ::Sleep(200);
    EXPECT_EQ(::GetWindow(form, GW_OWNER), app);
    EXPECT_EQ(::IsZoomed(form) != FALSE, start.maximized);
    EXPECT_EQ(::IsIconic(app) != FALSE, start.application_minimized);
    ::PostMessageW(form, WM_CLOSE, 0, 0);
    ASSERT_EQ(::WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    DWORD exit_code = 99;
    ::GetExitCodeProcess(process.hProcess, &exit_code);
    EXPECT_EQ(exit_code, 0u);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
}

// What the real program answered: its exit code, and what it wrote to
// standard output and standard error when it was given them.
struct ProgramRun {
  DWORD exit_code = 99;
  std::string out;
  std::string err;
};

std::string ReadAll(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) != FALSE && got > 0) {
    text.append(buffer, got);
  }
  return text;
}

// The top-level window of class `window_class` (and `caption`, when given)
// that `process` shows, waited for up to ten seconds; null when the
// process ends first.
HWND WaitForWindowOf(const PROCESS_INFORMATION& process, const wchar_t* window_class,
                     const wchar_t* caption = nullptr, int tries = 100) {
  struct Search {
    DWORD process_id;
    const wchar_t* window_class;
    const wchar_t* caption;
    HWND found;
  };
  for (int i = 0; i < tries; ++i) {
    Search search{process.dwProcessId, window_class, caption, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          ::GetWindowThreadProcessId(window, &owner);
          if (owner == s->process_id && ::IsWindowVisible(window) != FALSE &&
              ClassName(window) == s->window_class &&
              (s->caption == nullptr || WindowText(window) == s->caption)) {
            s->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    if (::WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

// Starts tavrune.exe with `arguments` in `directory`: with pipes for its
// standard output and error when `console` (as a console or a script
// starting it gives them), else with none, as Explorer and the Start menu
// start it. `while_running` sees the process before it is waited for.
ProgramRun RunProgram(const std::wstring& arguments, const std::filesystem::path& directory,
                      bool console,
                      const std::function<void(const PROCESS_INFORMATION&)>& while_running = {}) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out_read = nullptr;
  HANDLE out_write = nullptr;
  HANDLE err_read = nullptr;
  HANDLE err_write = nullptr;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (console) {
    ::CreatePipe(&out_read, &out_write, &inherit, 0);
    ::CreatePipe(&err_read, &err_write, &inherit, 0);
    ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
  }
  std::wstring command = L"\"" + forms::WideDisplayText(KELDO_TAVRUNE_BINARY) + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  ProgramRun run;
  if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, console ? TRUE : FALSE,
                       console ? 0 : DETACHED_PROCESS, nullptr, directory.c_str(), &startup,
                       &process) == FALSE) {
    ADD_FAILURE() << "cannot start " << KELDO_TAVRUNE_BINARY;
    return run;
  }
  if (console) {
    ::CloseHandle(out_write);
    ::CloseHandle(err_write);
  }
  if (while_running) while_running(process);
  if (::WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the program did not end";
    ::TerminateProcess(process.hProcess, 98);
    ::WaitForSingleObject(process.hProcess, 5000);
  }
  ::GetExitCodeProcess(process.hProcess, &run.exit_code);
  if (console) {
    run.out = ReadAll(out_read);
    run.err = ReadAll(err_read);
    ::CloseHandle(out_read);
    ::CloseHandle(err_read);
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return run;
}

// A message box of the program (class #32770 with a static text): its
// caption and text; OK closes it.
struct ProgramBox {
  bool shown = false;
  std::wstring caption;
  std::wstring text;
};
ProgramBox CloseBoxOf(const PROCESS_INFORMATION& process) {
  ProgramBox box;
  HWND window = WaitForWindowOf(process, L"#32770");
  if (window == nullptr) return box;
  box.shown = true;
  box.caption = WindowText(window);
  box.text = WindowText(::GetDlgItem(window, 0xFFFF));
  ::PostMessageW(window, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 100 && ::IsWindow(window) != FALSE; ++i) ::Sleep(50);
  return box;
}

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// --help and --version answer on the standard output the program was
// given, with status 0, and wrong arguments on standard error with 2.
TEST(Win32Program, AnswersItsCommandLineOnTheConsole) {
  const struct {
    const wchar_t* arguments;
    DWORD exit_code;
    std::string out_begins;
    std::string err_begins;
  } cases[] = {
      {L"--help", 0, "Usage: tavrune [FOLDER]\n", ""},
      {L"-h", 0, "Usage: tavrune [FOLDER]\n", ""},
      {L"--version", 0, "tavrune " KELDO_PROJECT_VERSION "\n", ""},
      {L"-v", 0, "tavrune " KELDO_PROJECT_VERSION "\n", ""},
      {L"--frobnicate", 2, "",
       "tavrune: unrecognised option '--frobnicate'\nTry 'tavrune --help'.\n"},
      {L"a b", 2, "", "tavrune: only one folder may be given, not 'b' as well\n"},
      // The toolkit options of the Qt window mean nothing here.
      {L"-platform offscreen", 2, "", "tavrune: unrecognised option '-platform'\n"},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(forms::Narrow(c.arguments));
    const ProgramRun run = RunProgram(c.arguments, dir.Path(), true);
    EXPECT_EQ(run.exit_code, c.exit_code);
    const std::string out = WithoutCarriageReturns(run.out);
    const std::string err = WithoutCarriageReturns(run.err);
    EXPECT_TRUE(out.starts_with(c.out_begins)) << out;
    EXPECT_TRUE(err.starts_with(c.err_begins)) << err;
    if (c.out_begins.empty()) {
      EXPECT_EQ(out, "");
    }
    if (c.err_begins.empty()) {
      EXPECT_EQ(err, "");
    }
  }
}

// Started with no console, as from Explorer: the same answers in a box
// captioned with the application title.
TEST(Win32Program, AnswersItsCommandLineInABoxWithoutAConsole) {
  const struct {
    const wchar_t* arguments;
    DWORD exit_code;
    std::wstring text_begins;
  } cases[] = {
      {L"--help", 0, L"Usage: tavrune [FOLDER]\n"},
      {L"--version", 0, L"tavrune " KELDO_PROJECT_VERSION_WIDE},
      {L"--frobnicate", 2, L"tavrune: unrecognised option '--frobnicate'\nTry 'tavrune --help'."},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(forms::Narrow(c.arguments));
    ProgramBox box;
    const ProgramRun run = RunProgram(c.arguments, dir.Path(), false,
                                      [&](const PROCESS_INFORMATION& p) { box = CloseBoxOf(p); });
    EXPECT_EQ(run.exit_code, c.exit_code);
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.caption, L"tavrune");
    std::wstring text = box.text;
    std::erase(text, L'\r');
    EXPECT_TRUE(text.starts_with(c.text_begins)) << forms::Narrow(text);
  }
}

// A folder argument that cannot be entered: one box, captioned with the
// application title, naming the folder and the reason; no window.
TEST(Win32Program, FolderThatCannotBeEnteredGivesOneBox) {
  testing::TempDir dir;
  const std::wstring missing = (dir.Path() / L"no such folder").wstring();
  for (bool console : {false, true}) {
    SCOPED_TRACE(console);
    ProgramBox box;
    ProgramBox second;
    bool window = true;
    const ProgramRun run =
        RunProgram(L"\"" + missing + L"\"", dir.Path(), console, [&](const PROCESS_INFORMATION& p) {
          box = CloseBoxOf(p);
          second = CloseBoxOf(p);
          window = WaitForWindowOf(p, L"TForm1") != nullptr;
        });
    EXPECT_EQ(run.exit_code, 1u);
    ASSERT_TRUE(box.shown);
    EXPECT_FALSE(second.shown);
    EXPECT_FALSE(window);
    EXPECT_EQ(box.caption, L"tavrune");
    const std::wstring begins = L"Cannot open the folder " + missing + L": ";
    EXPECT_TRUE(box.text.starts_with(begins)) << forms::Narrow(box.text);
    EXPECT_GT(box.text.size(), begins.size());  // the reason
  }
}

// Started where there is no data, as the Start menu starts it: the
// system's folder picker first, and no failure box; cancelled, the window
// opens all the same. Started with a folder argument, or where there is
// data, no picker.
TEST(Win32Program, StartedWithoutDataAsksForTheFolder) {
  testing::TempDir empty;
  testing::TempDir data;
  std::filesystem::create_directory(data / "higprec");
  const struct {
    const char* what;
    std::filesystem::path directory;
    std::wstring arguments;
    bool picker;
  } cases[] = {
      {"no data", empty.Path(), L"", true},
      {"data here", data.Path(), L"", false},
      {"a folder argument", empty.Path(), L"\"" + data.Path().wstring() + L"\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool picker = false;
    bool failure_box = false;
    bool window = false;
    const ProgramRun run = RunProgram(c.arguments, c.directory, false, [&](const auto& p) {
      HWND first = nullptr;
      for (int i = 0; i < 100 && first == nullptr; ++i) {
        first = WaitForWindowOf(p, L"#32770", nullptr, 1);
        if (first == nullptr) first = WaitForWindowOf(p, L"TForm1", nullptr, 1);
      }
      ASSERT_NE(first, nullptr);
      picker = WindowText(first) == L"Open a Data Folder";
      failure_box = !picker && ClassName(first) == L"#32770";
      if (picker) ::PostMessageW(first, WM_COMMAND, IDCANCEL, 0);
      HWND form = WaitForWindowOf(p, L"TForm1", L"KELDO Converter");
      window = form != nullptr;
      if (window) ::PostMessageW(form, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(picker, c.picker);
    EXPECT_FALSE(failure_box);
    EXPECT_TRUE(window);
    EXPECT_EQ(run.exit_code, 0u);
  }
}

// The folder chosen in the picker becomes the data folder: Start then
// writes the units there.
TEST(Win32Program, TheFolderChosenInThePickerIsConverted) {
  testing::TempDir empty;
  testing::TempDir data;
  testing::WriteDataSet(data.Path(), PrecisionModel::Low, 1);
  bool written = false;
  const ProgramRun run = RunProgram(L"", empty.Path(), false, [&](const auto& p) {
    HWND picker = WaitForWindowOf(p, L"#32770", L"Open a Data Folder");
    ASSERT_NE(picker, nullptr);
    HWND name = ::FindWindowExW(picker, nullptr, L"Edit", nullptr);
    ASSERT_NE(name, nullptr);
    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(data.Path().c_str()));
    ::PostMessageW(picker, WM_COMMAND, IDOK, 0);
    HWND form = WaitForWindowOf(p, L"TForm1", L"KELDO Converter");
    ASSERT_NE(form, nullptr);
    HWND start = ::FindWindowExW(form, nullptr, L"Button", L"Start");
    ASSERT_NE(start, nullptr);
    ::PostMessageW(start, BM_CLICK, 0, 0);
    for (int i = 0; i < 200 && !written; ++i) {
      ::Sleep(100);
      written = std::filesystem::exists(data / "elsat.pas") &&
                testing::ReadBytes(data / "elsat.pas").ends_with("end.\r\n");
    }
    ::PostMessageW(form, WM_CLOSE, 0, 0);
  });
  EXPECT_TRUE(written);
  EXPECT_FALSE(std::filesystem::exists(empty / "ixsat.pas"));
  EXPECT_EQ(run.exit_code, 0u);
}

// What Explorer hands a window that takes dropped files.
HGLOBAL DroppedFiles(const std::vector<std::wstring>& names) {
  std::size_t characters = 1;
  for (const std::wstring& name : names) characters += name.size() + 1;
  HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + characters * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(drop + 1);
  for (const std::wstring& name : names) {
    std::copy(name.begin(), name.end(), text);
    text += name.size() + 1;
  }
  ::GlobalUnlock(memory);
  return memory;
}

TEST_F(Win32FormTest, ADroppedFolderIsTheFolderOfTheNextRuns) {
  testing::TempDir before;
  testing::TempDir dropped;
  std::filesystem::create_directory(dropped / "lowprec");
  testing::WriteBytes(dropped / "ixsat.pas", "unit ixsat;");
  const CurrentDirectory inside(before.Path());
  gui::AcceptDroppedFolders();
  EXPECT_NE(::GetWindowLongPtrW(form_->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  const std::vector<std::wstring> refused[] = {
      {(dropped / "ixsat.pas").wstring()},
      {dropped.Path().wstring(), before.Path().wstring()},
      {(dropped / "missing").wstring()},
  };
  for (const auto& names : refused) {
    ::SendMessageW(form_->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DroppedFiles(names)), 0);
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), before.Path()));
  }
  ::SendMessageW(form_->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(DroppedFiles({dropped.Path().wstring()})), 0);
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), dropped.Path()));
}

}  // namespace
}  // namespace keldo
