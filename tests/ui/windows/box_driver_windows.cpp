#include "tests/ui/windows/box_driver_windows.h"

#include "platform/wide_text.h"
#include "ui/windows/box_dialog.h"

using tonquil::Utf8FromWide;

namespace {

BoxDriver* activeDriver = nullptr;

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

BOOL CALLBACK FindBox(HWND window, LPARAM lParam) {
  if (IsWindowVisible(window) && GetDlgItem(window, tonquil::kBoxTextId) != nullptr) {
    *reinterpret_cast<HWND*>(lParam) = window;
    return FALSE;
  }
  return TRUE;
}

SeenBox Look(HWND box) {
  SeenBox seen;
  seen.caption = Utf8FromWide(TextOf(box));
  seen.text = Utf8FromWide(TextOf(GetDlgItem(box, tonquil::kBoxTextId)));
  HWND focus = GetFocus();
  const LRESULT defaultId = SendMessageW(box, DM_GETDEFID, 0, 0);
  for (int i = 0;; ++i) {
    HWND button = GetDlgItem(box, tonquil::kBoxFirstButtonId + i);
    if (button == nullptr) break;
    seen.buttons.push_back(Utf8FromWide(TextOf(button)));
    if (HIWORD(defaultId) == DC_HASDEFID && LOWORD(defaultId) == tonquil::kBoxFirstButtonId + i) {
      seen.defaultButton = i;
    }
    if (button == focus) seen.focusedButton = i;
  }
  seen.icon =
      reinterpret_cast<HICON>(SendDlgItemMessageW(box, tonquil::kBoxIconId, STM_GETICON, 0, 0));
  seen.owner = GetWindow(box, GW_OWNER);
  const LONG_PTR style = GetWindowLongPtrW(box, GWL_STYLE);
  seen.resizable = (style & (WS_THICKFRAME | WS_MAXIMIZEBOX)) != 0;
  const UINT closeState = GetMenuState(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND);
  seen.closeBoxEnabled =
      (style & WS_SYSMENU) != 0 && closeState != UINT(-1) && (closeState & MF_GRAYED) == 0;
  RECT frame{};
  GetWindowRect(box, &frame);
  seen.centred = frame.left == (GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2 &&
                 frame.top == (GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2;
  return seen;
}

}  // namespace

BoxDriver::BoxDriver() : timer_(SetTimer(nullptr, 0, 10, Tick)) { activeDriver = this; }

BoxDriver::~BoxDriver() {
  KillTimer(nullptr, timer_);
  activeDriver = nullptr;
}

void CALLBACK BoxDriver::Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (activeDriver != nullptr) activeDriver->Poll();
}

void BoxDriver::Poll() {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
  if (box == nullptr || box == current_) return;
  current_ = box;
  seen_.push_back(Look(box));
  if (actions_.empty()) {
    ++unexpected_;
    PressKey(VK_ESCAPE)(box);
    return;
  }
  const Action action = actions_.front();
  actions_.erase(actions_.begin());
  action(box);
}

BoxDriver::Action PressKey(WORD virtualKey) {
  return [virtualKey](HWND box) {
    HWND target = GetFocus() != nullptr ? GetFocus() : box;
    const UINT scanCode = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    PostMessageW(target, WM_KEYDOWN, virtualKey, static_cast<LPARAM>(1 | (scanCode << 16)));
    PostMessageW(target, WM_KEYUP, virtualKey,
                 static_cast<LPARAM>(1 | (scanCode << 16) | (3u << 30)));
  };
}

BoxDriver::Action ClickButton(int index) {
  return [index](HWND box) {
    PostMessageW(GetDlgItem(box, tonquil::kBoxFirstButtonId + index), BM_CLICK, 0, 0);
  };
}

BoxDriver::Action CloseBox() {
  return [](HWND box) { PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); };
}

// With Alt held, the key comes as WM_SYSKEYDOWN with the context bit set.
BoxDriver::Action AltF4() {
  return [](HWND box) {
    HWND target = GetFocus() != nullptr ? GetFocus() : box;
    const UINT scanCode = MapVirtualKeyW(VK_F4, MAPVK_VK_TO_VSC);
    PostMessageW(target, WM_SYSKEYDOWN, VK_F4,
                 static_cast<LPARAM>(1 | (scanCode << 16) | (1u << 29)));
  };
}

void ThrowProgramEnded(int exitCode) { throw ProgramEnded(exitCode); }
