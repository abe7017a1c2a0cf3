#include "ui/windows/unit1.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

#include "picture/load_picture.h"
#include "platform/wide_text.h"
#include "ui/busy_work.h"
#include "ui/program_end.h"
#include "ui/report_error.h"
#include "ui/windows/unit1_layout.h"

TForm1* Form1 = nullptr;

namespace {

namespace layout = tonquil::layout;

constexpr wchar_t kClassName[] = L"TForm1";
// System menu, minimize and close; no maximize; a frame the user can resize.
constexpr DWORD kStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
// Above IDOK and IDCANCEL, which the dialog manager sends for Enter and Escape: the window has
// no default or cancel button, so those mean nothing here.
enum ControlId : int { kOpenId = 100, kRunId, kEdit1Id, kLabel1Id };

void RegisterOnce(HICON largeIcon, HICON smallIcon) {
  static const bool registered = [&] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = largeIcon;
    windowClass.hIconSm = smallIcon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass) != 0;
  }();
  (void)registered;
}

// MAINICON's one image, drawn at the system's size for each use.
HICON LoadMainIcon(int widthMetric, int heightMetric) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                       GetSystemMetrics(widthMetric),
                                       GetSystemMetrics(heightMetric), LR_DEFAULTCOLOR));
}

// The font that the system uses for message boxes; the window's controls take it too.
HFONT MessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

}  // namespace

TForm1::TForm1() : OpenDialog1(layout::kOpenDialogTitle, layout::kOpenDialogFilter) {
  largeIcon_ = LoadMainIcon(SM_CXICON, SM_CYICON);
  smallIcon_ = LoadMainIcon(SM_CXSMICON, SM_CYSMICON);
  RegisterOnce(largeIcon_, smallIcon_);
  RECT frame{0, 0, layout::kClientWidth, layout::kClientHeight};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  handle_ = CreateWindowExW(kExStyle, kClassName, layout::kCaption, kStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm1::Procedure));

  font_ = MessageFont();
  struct Child {
    const layout::Control* control;
    const wchar_t* kind;
    DWORD exStyle;
    DWORD style;
    int id;
    HWND* handle;
  };
  std::array children{
      Child{&layout::kOpen, L"BUTTON", 0, WS_TABSTOP | BS_PUSHBUTTON, kOpenId, &Open},
      Child{&layout::kRun, L"BUTTON", 0, WS_TABSTOP | BS_PUSHBUTTON, kRunId, &Run},
      Child{&layout::kEdit1, L"EDIT", WS_EX_CLIENTEDGE, WS_TABSTOP | ES_AUTOHSCROLL, kEdit1Id,
            &Edit1},
      Child{&layout::kLabel1, L"STATIC", 0, SS_LEFT | SS_NOPREFIX, kLabel1Id, &Label1},
  };
  // Tab follows the order of creation: the stored tab order, then what takes no focus.
  std::stable_sort(children.begin(), children.end(), [](const Child& a, const Child& b) {
    const auto rank = [](const Child& c) {
      return c.control->tabOrder < 0 ? INT_MAX : c.control->tabOrder;
    };
    return rank(a) < rank(b);
  });
  for (const Child& child : children) {
    const layout::Control& c = *child.control;
    *child.handle = CreateWindowExW(
        child.exStyle, child.kind, c.text, WS_CHILD | WS_VISIBLE | child.style, c.left, c.top,
        c.width, c.height, handle_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(child.id)),
        GetModuleHandleW(nullptr), nullptr);
    SendMessageW(*child.handle, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
  Image1 = std::make_unique<ImageControl>(handle_, layout::kImage1.left, layout::kImage1.top,
                                          layout::kImage1.width, layout::kImage1.height);
  lastFocus_ = Open;

  FormCreate();
}

TForm1::~TForm1() {
  // DestroyWindow makes no close request, and with the form detached no handler runs.
  SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
  DestroyWindow(handle_);
  DeleteObject(font_);
  DestroyIcon(largeIcon_);
  DestroyIcon(smallIcon_);
}

void TForm1::Show() {
  SetWindowPos(handle_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - layout::kClientWidth) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - layout::kClientHeight) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(handle_, SW_SHOWNORMAL);
  SetForegroundWindow(handle_);
  UpdateWindow(handle_);
}

void TForm1::FormCreate() { tonquil::FormCreate(); }

void TForm1::OpenClick() { tonquil::OpenClick(*this); }

void TForm1::RunClick() { tonquil::RunClick(*this); }

LRESULT CALLBACK TForm1::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // The one boundary: nothing thrown by our handling of a message crosses the system's frames.
  LRESULT result = 0;
  tonquil::HandleEvent([&] { result = form->HandleMessage(message, wParam, lParam); });
  return result;
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        TakeWaitingCloseClick();
        if (LOWORD(wParam) == kOpenId) OpenClick();
        if (LOWORD(wParam) == kRunId) RunClick();
      }
      return 0;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == Label1) {
        // The label paints its own colour, the system's face colour, rather than the window's.
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    case WM_ACTIVATE:
      // Back from a box or the dialog, the focus returns to the control that had it.
      if (LOWORD(wParam) == WA_INACTIVE) {
        if (HWND focus = GetFocus(); focus != nullptr && IsChild(handle_, focus)) {
          lastFocus_ = focus;
        }
      } else if (lastFocus_ != nullptr) {
        SetFocus(lastFocus_);
      }
      return 0;
    case WM_CLOSE:
      // The close box, the system menu and Alt+F4 come here: the window stays until the
      // program ends.
      tonquil::RequestTermination();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(handle_, message, wParam, lParam);
}

// A click on the close box that waits behind this click (the window was busy) would reach the
// window only once the box or dialog that this click brings up has disabled it, and a disabled
// window drops clicks: it is taken now and comes back as the close request it stands for, which
// the box's own loop then handles.
void TForm1::TakeWaitingCloseClick() {
  MSG message;
  if (PeekMessageW(&message, handle_, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_NOREMOVE) &&
      message.wParam == HTCLOSE) {
    PeekMessageW(&message, handle_, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE);
    PostMessageW(handle_, WM_CLOSE, 0, 0);
  }
}

bool TForm1::RunOpenDialog(std::string& fileName) { return OpenDialog1.Execute(handle_, fileName); }

// A large picture takes seconds: meanwhile the window repaints what the dialog uncovered.
void TForm1::LoadIntoImage(const std::string& fileName) {
  tonquil::RgbPicture picture;
  tonquil::RunBusy([&] { picture = tonquil::LoadPicture(fileName); });
  Image1->SetPicture(std::move(picture));
}

tonquil::PixelView TForm1::ImagePixels() { return tonquil::ViewOf(Image1->Held()); }

void TForm1::RepaintImage() { Image1->Repaint(); }

std::string TForm1::OutputText() {
  const int length = GetWindowTextLengthW(Edit1);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(Edit1, text.data(), length + 1)));
  return tonquil::Utf8FromWide(text);
}

void TForm1::CloseForm() { SendMessageW(Form1->Handle(), WM_CLOSE, 0, 0); }
