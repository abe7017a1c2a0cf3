/*
 * Creates a child window that draws a held RGB picture from its top-left corner. The window class
 * is registered once with DefWindowProcW; the constructor then stores `this` in the window's user
 * data and swaps in Procedure, which finds the control through that pointer and routes WM_PAINT to
 * Paint inside HandleEvent. SetPicture takes the picture by move and invalidates the window, so
 * drawing happens on the next paint.
 */
#include "ui/windows/image_control.h"

#include <algorithm>
#include <utility>

#include "ui/report_error.h"

namespace {

constexpr wchar_t kClassName[] = L"TImage";

void RegisterOnce() {
  // The static's initializer runs once per process, so a failed registration is not tried again.
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The window's own background colour, so that where no picture is the window shows.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass) != 0;
  }();
  (void)registered;
}

}  // namespace

ImageControl::ImageControl(HWND parent, int left, int top, int width, int height) {
  RegisterOnce();
  handle_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, left, top, width, height,
                            parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  // The pointer is stored before the procedure is swapped, so Procedure never sees the new window
  // without its control.
  SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ImageControl::Procedure));
}

void ImageControl::SetPicture(Picture picture) {
  picture_ = std::move(picture);
  Repaint();
}

void ImageControl::Repaint() { InvalidateRect(handle_, nullptr, TRUE); }

void ImageControl::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(handle_, &paint);
  const tonquil::PixelView view = tonquil::ViewOf(picture_);
  if (view.pixels != nullptr && view.width > 0 && view.height > 0) {
    RECT client;
    GetClientRect(handle_, &client);
    // Only the rows and columns that the control shows; the rest would be clipped anyway.
    const auto shownWidth = static_cast<int>(std::min<std::int64_t>(view.width, client.right));
    const auto shownHeight = static_cast<int>(std::min<std::int64_t>(view.height, client.bottom));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    // The stride sets the row length, so rows are stepped by the stride while only shownWidth
    // columns are drawn.
    info.bmiHeader.biWidth = static_cast<LONG>(view.stride);
    info.bmiHeader.biHeight = -shownHeight;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(shownWidth), static_cast<DWORD>(shownHeight), 0,
                      0, 0, static_cast<UINT>(shownHeight), view.pixels, &info, DIB_RGB_COLORS);
  }
  EndPaint(handle_, &paint);
}

LRESULT CALLBACK ImageControl::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<ImageControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_PAINT && control != nullptr) {
    tonquil::HandleEvent([control] { control->Paint(); });
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
