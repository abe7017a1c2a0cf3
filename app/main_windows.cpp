#include <objbase.h>
#include <windows.h>

#include "unit1_windows.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The open dialog needs a single-threaded apartment on the window's thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Form1 = new TForm1;
  Form1->Show();

  // The main window's close request posts the quit message, which comes only once the messages
  // already waiting have been handled.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab and Shift+Tab move the focus between the window's controls.
    if (IsDialogMessageW(Form1->Handle(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  delete Form1;
  Form1 = nullptr;
  return 0;
}
