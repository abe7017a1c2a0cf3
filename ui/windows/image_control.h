#pragma once

#include <windows.h>

#include "picture/load_picture.h"

// Image1 on Win32: shows a picture at its natural size from the top-left corner, cut to the
// control's size; without a picture it shows the window's background.
class ImageControl {
 public:
  using Picture = tonquil::RgbPicture;

  ImageControl(HWND parent, int left, int top, int width, int height);
  ImageControl(const ImageControl&) = delete;
  ImageControl& operator=(const ImageControl&) = delete;

  HWND Handle() const { return handle_; }
  void SetPicture(Picture picture);
  // The held picture; the conversion repaints it in place.
  Picture& Held() { return picture_; }
  void Repaint();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();

  HWND handle_ = nullptr;
  Picture picture_;
};
