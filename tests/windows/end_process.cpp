// Starts a program and ends it from outside after a delay, as another Windows program would:
//   tonquil-end-process terminate|break DELAY_MS PROGRAM [ARGUMENT...]
// "terminate" calls TerminateProcess; "break" sends the console's Ctrl+Break to the program's
// own process group. Says "started" once the program runs, then "ended CODE" with its exit code.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) return 2;
  const bool terminate = std::wcscmp(argv[1], L"terminate") == 0;
  if (!terminate && std::wcscmp(argv[1], L"break") != 0) return 2;
  const DWORD delay = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
  // The arguments hold no spaces or quotes: quoting each is enough.
  std::wstring commandLine;
  for (int i = 3; i < argc; ++i) {
    if (i > 3) commandLine += L' ';
    commandLine += L'"';
    commandLine += argv[i];
    commandLine += L'"';
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // A group of its own, so that Ctrl+Break reaches the program and not us.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP,
                      nullptr, nullptr, &startup, &process)) {
    std::printf("failed %lu\n", GetLastError());
    return 1;
  }
  std::printf("started\n");
  std::fflush(stdout);
  if (WaitForSingleObject(process.hProcess, delay) == WAIT_TIMEOUT) {
    if (terminate) {
      TerminateProcess(process.hProcess, 99);
    } else {
      GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process.dwProcessId);
    }
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  std::printf("ended %lu\n", code);
  return 0;
}
