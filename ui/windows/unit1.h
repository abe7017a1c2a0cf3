#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "ui/form_handlers.h"
#include "ui/windows/image_control.h"
#include "ui/windows/open_file_dialog.h"

// The main window on Win32, built from the stored layout (unit1_layout.h, made from unit1.ui).
class TForm1 final : private tonquil::FormControls {
 public:
  TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;
  // The window goes without being asked whether it may close.
  ~TForm1();

  HWND Handle() const { return handle_; }
  // Places the frame's corner so that the client area's stored size is centred on the primary
  // screen, shows the window and brings it to the front.
  void Show();

  void FormCreate();
  void OpenClick();
  void RunClick();

  HWND Edit1 = nullptr;
  HWND Label1 = nullptr;
  HWND Open = nullptr;
  HWND Run = nullptr;
  std::unique_ptr<ImageControl> Image1;
  OpenDialog OpenDialog1;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void TakeWaitingCloseClick();

  bool RunOpenDialog(std::string& fileName) override;
  void LoadIntoImage(const std::string& fileName) override;
  tonquil::PixelView ImagePixels() override;
  void RepaintImage() override;
  std::string OutputText() override;
  void CloseForm() override;

  HWND handle_ = nullptr;
  HFONT font_ = nullptr;
  HICON largeIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  // The control that had the focus when the window was last deactivated.
  HWND lastFocus_ = nullptr;
};

extern TForm1* Form1;
