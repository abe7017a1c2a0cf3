// Starts a program and ends it with TerminateProcess after a delay, as another Windows program
// (or Task Manager) would:   tonquil-end-process DELAY_MS PROGRAM [ARGUMENT...]
// Says "started" once the program runs, then "ended CODE" with its exit code (99 when ended).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const DWORD delay = static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10));
  // The arguments hold no spaces or quotes: quoting each is enough.
  std::wstring commandLine;
  for (int i = 2; i < argc; ++i) {
    if (i > 2) commandLine += L' ';
    commandLine += L'"';
    commandLine += argv[i];
    commandLine += L'"';
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::printf("failed %lu\n", GetLastError());
    return 1;
  }
  std::printf("started\n");
  std::fflush(stdout);
  if (WaitForSingleObject(process.hProcess, delay) == WAIT_TIMEOUT) {
    TerminateProcess(process.hProcess, 99);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  std::printf("ended %lu\n", code);
  return 0;
}
