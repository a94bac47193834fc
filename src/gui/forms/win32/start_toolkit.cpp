// The toolkit's part of the program's start on Windows
// (gui/forms/backend.hpp): the system's folder picker, the drop target, the
// message boxes, and the console of the program that started this one.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// IFileOpenDialog, SHCreateItemFromParsingName
#include <shobjidl.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "gui/forms/backend.hpp"
#include "gui/forms/failure_dispatch.hpp"
#include "gui/forms/win32/application.hpp"
#include "gui/forms/win32/form.hpp"
#include "gui/forms/win32/text.hpp"

namespace keldo::forms {

namespace {

// Releases a COM interface at the end of its scope.
template <class Interface>
struct Released {
  Interface* pointer = nullptr;
  ~Released() {
    if (pointer != nullptr) pointer->Release();
  }
};

HWND OwnerWindow() { return Application != nullptr ? Application->Handle() : nullptr; }

std::wstring Caption() {
  return Application != nullptr ? Application->Title() : TApplication::ProgramTitle();
}

bool IsOpen(DWORD handle_kind) {
  HANDLE handle = ::GetStdHandle(handle_kind);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

std::optional<std::filesystem::path> ChooseFolder(const std::string& caption,
                                                  const std::filesystem::path& start) {
  const HRESULT initialised = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::optional<std::filesystem::path> chosen;
  {
    Released<IFileOpenDialog> dialog;
    if (SUCCEEDED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_PPV_ARGS(&dialog.pointer)))) {
      FILEOPENDIALOGOPTIONS options = 0;
      dialog.pointer->GetOptions(&options);
      dialog.pointer->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM |
                                 FOS_PATHMUSTEXIST);
      const std::wstring title = WideDisplayText(caption);
      dialog.pointer->SetTitle(title.c_str());
      Released<IShellItem> folder;
      if (SUCCEEDED(::SHCreateItemFromParsingName(start.c_str(), nullptr,
                                                  IID_PPV_ARGS(&folder.pointer)))) {
        dialog.pointer->SetFolder(folder.pointer);
      }
      Released<IShellItem> result;
      if (SUCCEEDED(dialog.pointer->Show(OwnerWindow())) &&
          SUCCEEDED(dialog.pointer->GetResult(&result.pointer))) {
        PWSTR name = nullptr;
        if (SUCCEEDED(result.pointer->GetDisplayName(SIGDN_FILESYSPATH, &name))) {
          chosen = std::filesystem::path(name);
          ::CoTaskMemFree(name);
        }
      }
    }
  }
  if (SUCCEEDED(initialised)) ::CoUninitialize();
  return chosen;
}

void AcceptFolderDrops(TForm& form, FolderDropped dropped) {
  form.AcceptFolderDrops(std::move(dropped));
}

bool AnswersOnConsole() {
  // Standard output given by the starting program (a pipe, a file, a
  // console); else the console of the program that started this one, if
  // any, which the C streams then write to.
  static const bool console = [] {
    if (IsOpen(STD_OUTPUT_HANDLE)) return true;
    if (::AttachConsole(ATTACH_PARENT_PROCESS) == FALSE) return false;
    static_cast<void>(std::freopen("CONOUT$", "w", stdout));
    static_cast<void>(std::freopen("CONOUT$", "w", stderr));
    std::cout.clear();
    std::cerr.clear();
    return true;
  }();
  return console;
}

void ShowMessageBox(const std::string& text, bool failure) {
  const std::wstring wide = WideDisplayText(text);
  const UINT icon = failure ? UINT{MB_ICONSTOP} : UINT{MB_ICONINFORMATION};
  ::MessageBoxW(OwnerWindow(), wide.c_str(), Caption().c_str(), UINT{MB_OK} | icon);
}

void ShowStartFailure(const std::string& /*line*/, const std::string& box_text) {
  ShowFailureMessage(box_text);
}

}  // namespace keldo::forms
