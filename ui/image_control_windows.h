#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "pixel_view.h"

// Image1 on Win32: shows a picture at its natural size from the top-left corner, cut to the
// control's size; without a picture it shows the window's background.
class ImageControl {
 public:
  ImageControl(HWND parent, int left, int top, int width, int height);
  ImageControl(const ImageControl&) = delete;
  ImageControl& operator=(const ImageControl&) = delete;

  HWND Handle() const { return handle_; }
  bool Empty() const { return pixels_.empty(); }

  // Takes 32-bit pixels, blue in the low byte, rows `width` pixels long, top row first.
  void SetPicture(std::vector<std::uint32_t> pixels, int width, int height);
  // The held picture; the conversion repaints it in place.
  tonquil::PixelView Picture();
  void Repaint();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();

  HWND handle_ = nullptr;
  std::vector<std::uint32_t> pixels_;
  int width_ = 0;
  int height_ = 0;
};
