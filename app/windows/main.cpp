// The desktop program's entry on Windows.
#include <objbase.h>
#include <windows.h>

#include "ui/toolkit.h"
#include "ui/windows/unit1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The open dialog needs a single-threaded apartment on the window's thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Form1 = new TForm1;
  Form1->Show();

  // Until the main window's close request, and the events already waiting behind it.
  tonquil::RunEventLoop();

  delete Form1;
  Form1 = nullptr;
  return 0;
}
