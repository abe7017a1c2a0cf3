/*
 * Plays the user for the Win32 boxes. A thread timer polls every 10 ms for a visible window of
 * this thread that has the box's text control. It records the caption, text, buttons, default and
 * focused button, icon, owner, frame style and centring, then runs the next queued action, or
 * presses Escape and counts the window as unexpected. Actions post messages instead of sending
 * them, so they return at once and the box handles them in its own loop. An adapter turns the
 * records into the shared form, and a message-only window runs the calls that PostToEventLoop
 * queues.
 */
#include "tests/ui/windows/box_driver_windows.h"

#include <memory>
#include <optional>
#include <utility>

#include "platform/wide_text.h"
#include "ui/windows/box_dialog.h"

using tonquil::Utf8FromWide;

namespace {

// A timer without a window passes no user data to its callback, so Tick reaches the driver through
// this pointer, and only one driver can be live at a time.
WindowsBoxDriver* activeDriver = nullptr;

std::wstring TextOf(HWND window) {
  // The length plus one leaves room for the terminating null; resize keeps only the characters
  // actually copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

BOOL CALLBACK FindBox(HWND window, LPARAM lParam) {
  if (IsWindowVisible(window) && GetDlgItem(window, tonquil::kBoxTextId) != nullptr) {
    *reinterpret_cast<HWND*>(lParam) = window;
    // FALSE stops the enumeration at the first match.
    return FALSE;
  }
  return TRUE;
}

SeenWindowsBox Look(HWND box) {
  SeenWindowsBox seen;
  seen.caption = Utf8FromWide(TextOf(box));
  seen.text = Utf8FromWide(TextOf(GetDlgItem(box, tonquil::kBoxTextId)));
  HWND focus = GetFocus();
  const LRESULT defaultId = SendMessageW(box, DM_GETDEFID, 0, 0);
  // Buttons have consecutive ids starting at the first button id, and the loop stops at the first
  // id that is missing.
  for (int i = 0;; ++i) {
    HWND button = GetDlgItem(box, tonquil::kBoxFirstButtonId + i);
    if (button == nullptr) break;
    seen.buttons.push_back(Utf8FromWide(TextOf(button)));
    // DM_GETDEFID puts the id in the low word and DC_HASDEFID in the high word, the latter only
    // when there is a default button.
    if (HIWORD(defaultId) == DC_HASDEFID && LOWORD(defaultId) == tonquil::kBoxFirstButtonId + i) {
      seen.defaultButton = i;
    }
    if (button == focus) seen.focusedButton = i;
  }
  seen.icon =
      reinterpret_cast<HICON>(SendDlgItemMessageW(box, tonquil::kBoxIconId, STM_GETICON, 0, 0));
  seen.owner = GetWindow(box, GW_OWNER);
  const LONG_PTR style = GetWindowLongPtrW(box, GWL_STYLE);
  // A thick frame or a maximize box counts as resizable.
  seen.resizable = (style & (WS_THICKFRAME | WS_MAXIMIZEBOX)) != 0;
  const UINT closeState = GetMenuState(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND);
  // GetMenuState returns UINT(-1) when the system menu has no close item.
  seen.closeBoxEnabled =
      (style & WS_SYSMENU) != 0 && closeState != UINT(-1) && (closeState & MF_GRAYED) == 0;
  RECT frame{};
  GetWindowRect(box, &frame);
  // Exact centring on the primary screen with integer division: a frame 300 wide on a 1920-wide
  // screen must start at 810.
  seen.centred = frame.left == (GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2 &&
                 frame.top == (GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2;
  return seen;
}

}  // namespace

WindowsBoxDriver::WindowsBoxDriver() : timer_(SetTimer(nullptr, 0, 10, Tick)) {
  activeDriver = this;
}

WindowsBoxDriver::~WindowsBoxDriver() {
  KillTimer(nullptr, timer_);
  activeDriver = nullptr;
}

void CALLBACK WindowsBoxDriver::Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (activeDriver != nullptr) activeDriver->Poll();
}

void WindowsBoxDriver::Poll() {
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
  // The action is removed before it runs, so a box it raises gets the next action in order.
  actions_.erase(actions_.begin());
  action(box);
}

WindowsBoxDriver::Action PressKey(WORD virtualKey) {
  return [virtualKey](HWND box) {
    // Keys go to the focused control, as typed keys would; they go to the box itself only when
    // nothing has focus.
    HWND target = GetFocus() != nullptr ? GetFocus() : box;
    const UINT scanCode = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    // In lParam the repeat count 1 is in the low bits and the scan code from bit 16; the key-up
    // also sets bits 30 and 31 for the previous state and the transition.
    PostMessageW(target, WM_KEYDOWN, virtualKey, static_cast<LPARAM>(1 | (scanCode << 16)));
    PostMessageW(target, WM_KEYUP, virtualKey,
                 static_cast<LPARAM>(1 | (scanCode << 16) | (3u << 30)));
  };
}

WindowsBoxDriver::Action ClickButton(int index) {
  return [index](HWND box) {
    // BM_CLICK makes the button act as though it had been pressed.
    PostMessageW(GetDlgItem(box, tonquil::kBoxFirstButtonId + index), BM_CLICK, 0, 0);
  };
}

WindowsBoxDriver::Action CloseBox() {
  // The same command that the close box on the title bar sends.
  return [](HWND box) { PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); };
}

// With Alt held, the key comes as WM_SYSKEYDOWN with the context bit set.
WindowsBoxDriver::Action AltF4() {
  return [](HWND box) {
    HWND target = GetFocus() != nullptr ? GetFocus() : box;
    const UINT scanCode = MapVirtualKeyW(VK_F4, MAPVK_VK_TO_VSC);
    // Bit 29 is the context code; only the key-down is posted.
    PostMessageW(target, WM_SYSKEYDOWN, VK_F4,
                 static_cast<LPARAM>(1 | (scanCode << 16) | (1u << 29)));
  };
}

// The boxes' tests that every toolkit shares, on Win32.
namespace tonquil::test {
namespace {

std::optional<BoxIcon> IconOf(HICON icon) {
  const struct {
    LPCWSTR system;
    BoxIcon box;
  } icons[] = {{IDI_INFORMATION, BoxIcon::Information},
               {IDI_QUESTION, BoxIcon::Question},
               {IDI_ERROR, BoxIcon::Error}};
  for (const auto& i : icons) {
    // Each load of a shared system icon gives the same handle, so handles can be compared
    // directly; a null icon matches none.
    if (icon != nullptr && icon == LoadIconW(nullptr, i.system)) return i.box;
  }
  return std::nullopt;
}

// The box's text with the system's line ends as "\n"; a lone carriage return stays.
std::string LinesOf(const std::string& text) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\r\n") == 0) {
      lines += '\n';
      // Skips the '\n' of the pair.
      ++i;
    } else {
      lines += text[i];
    }
  }
  return lines;
}

class Win32BoxDriver final : public BoxDriverOver<WindowsBoxDriver> {
 public:
  Win32BoxDriver()
      : BoxDriverOver({PressKey(VK_RETURN), PressKey(VK_ESCAPE), ::CloseBox(), ClickButton(0),
                       ClickButton(1)}) {}

  std::vector<SeenBox> Seen() const override {
    std::vector<SeenBox> seen;
    for (const SeenWindowsBox& box : native_.Seen()) {
      // Fixed size is the opposite of resizable; the focused button and the owner are not passed
      // on.
      seen.push_back({box.caption, LinesOf(box.text), box.buttons, box.defaultButton,
                      IconOf(box.icon), !box.resizable, box.centred});
    }
    return seen;
  }
};

class HeldButton final : public HeldMouse {
 public:
  HeldButton()
      : button_(CreateWindowExW(0, L"BUTTON", L"held", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                100, 50, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)) {
    // The mouse is captured only if the window was created.
    if (button_ != nullptr) SetCapture(button_);
  }
  ~HeldButton() override { DestroyWindow(button_); }
  HeldButton(const HeldButton&) = delete;
  HeldButton& operator=(const HeldButton&) = delete;

 private:
  HWND button_;
};

// Makes the calls that PostToEventLoop queued, one a WM_APP.
LRESULT CALLBACK CallingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_APP) return DefWindowProcW(window, message, wParam, lParam);
  // Takes back ownership of the function that PostToEventLoop released, so it is deleted after the
  // call.
  const std::unique_ptr<std::function<void()>> call(
      reinterpret_cast<std::function<void()>*>(lParam));
  (*call)();
  return 0;
}

HWND CallingWindow() {
  // Made once, on first use, as a message-only window (HWND_MESSAGE) that is never shown and only
  // receives posted messages.
  static HWND window = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CallingWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TonquilTestCalls";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, L"TonquilTestCalls", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           windowClass.hInstance, nullptr);
  }();
  return window;
}

}  // namespace

std::unique_ptr<BoxDriver> StartBoxDriver() { return std::make_unique<Win32BoxDriver>(); }

std::unique_ptr<HeldMouse> HoldMouseInAWindow() { return std::make_unique<HeldButton>(); }

bool MouseHeld() { return GetCapture() != nullptr; }

void PostToEventLoop(std::function<void()> call) {
  auto queued = std::make_unique<std::function<void()>>(std::move(call));
  // Ownership passes to the message only if the post succeeded; otherwise queued deletes the call
  // here, and it never runs.
  if (PostMessageW(CallingWindow(), WM_APP, 0, reinterpret_cast<LPARAM>(queued.get()))) {
    queued.release();
  }
}

void ThrowProgramEnded(int exitCode) { throw ProgramEnded(exitCode); }

}  // namespace tonquil::test
