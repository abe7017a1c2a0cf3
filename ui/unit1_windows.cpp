#include "unit1_windows.h"

#include <algorithm>
#include <array>

#include "load_picture.h"
#include "program_end.h"
#include "report_error.h"
#include "unit1_layout.h"
#include "wide_text.h"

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
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  auto create = [&](DWORD exStyle, const wchar_t* kind, const layout::Control& control, DWORD style,
                    int id) {
    HWND child =
        CreateWindowExW(exStyle, kind, control.text, WS_CHILD | WS_VISIBLE | style, control.left,
                        control.top, control.width, control.height, handle_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return child;
  };
  // The tab order is the order of creation: Open, Run, Edit1 by their stored positions.
  std::array tabbed{&layout::kOpen, &layout::kRun, &layout::kEdit1};
  std::sort(tabbed.begin(), tabbed.end(), [](const layout::Control* a, const layout::Control* b) {
    return a->tabOrder < b->tabOrder;
  });
  for (const layout::Control* control : tabbed) {
    if (control == &layout::kEdit1) {
      Edit1 = create(WS_EX_CLIENTEDGE, L"EDIT", *control, WS_TABSTOP | ES_AUTOHSCROLL, kEdit1Id);
    } else {
      HWND& button = control == &layout::kOpen ? Open : Run;
      button = create(0, L"BUTTON", *control, WS_TABSTOP | BS_PUSHBUTTON,
                      control == &layout::kOpen ? kOpenId : kRunId);
    }
  }
  Label1 = create(0, L"STATIC", layout::kLabel1, SS_LEFT | SS_NOPREFIX, kLabel1Id);
  Image1 = std::make_unique<ImageControl>(handle_, layout::kImage1.left, layout::kImage1.top,
                                          layout::kImage1.width, layout::kImage1.height);
  lastFocus_ = Open;

  FormCreate();
}

TForm1::~TForm1() {
  // Not DestroyWindow's WM_CLOSE path: the window just goes.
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

bool TForm1::RunOpenDialog(std::string& fileName) {
  std::wstring chosen;
  if (!OpenDialog1.Execute(handle_, chosen)) return false;
  fileName = tonquil::Utf8FromWide(chosen);
  return true;
}

void TForm1::LoadIntoImage(const std::string& fileName) {
  Image1->SetPicture(tonquil::LoadPicture(fileName));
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
