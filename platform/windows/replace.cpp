// Windows side of platform/replace.h.
#include "platform/replace.h"

#include <windows.h>

#include <cstdint>
#include <mutex>

#include "platform/io_error.h"
#include "platform/temporary_names.h"
#include "platform/wide_text.h"

namespace tonquil {
namespace {

constexpr DWORD kStatusControlCExit = 0xC000013A;
constexpr DWORD kLongestPath = 32768;

// The temporary file that a console stop must not leave behind; empty when there is none. Its
// final path names it in the handle search below.
std::mutex gPendingMutex;
wchar_t gPendingTemporary[kLongestPath];
wchar_t gPendingFinalPath[kLongestPath];
HANDLE gMainThread = nullptr;

bool SameFile(const wchar_t* a, const wchar_t* b) {
  return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

// Ctrl+C, Ctrl+Break, a closed console, a logoff or a shutdown: the writer's handle is found and
// closed (share mode 0 lets nobody else delete the file), the file removed, the process ended.
BOOL WINAPI StopWithoutTemporary(DWORD) {
  std::lock_guard<std::mutex> held(gPendingMutex);
  if (gPendingTemporary[0] == L'\0') return FALSE;  // the default handler ends the process
  // The main thread might be inside the heap or a write: from here on nothing allocates.
  SuspendThread(gMainThread);
  wchar_t path[kLongestPath];
  for (std::uintptr_t value = 4; value < (1u << 16); value += 4) {
    HANDLE handle = reinterpret_cast<HANDLE>(value);
    if (GetFileType(handle) != FILE_TYPE_DISK) continue;
    const DWORD length =
        GetFinalPathNameByHandleW(handle, path, kLongestPath, FILE_NAME_NORMALIZED);
    if (length > 0 && length < kLongestPath && SameFile(path, gPendingFinalPath)) {
      CloseHandle(handle);
    }
  }
  DeleteFileW(gPendingTemporary);
  TerminateProcess(GetCurrentProcess(), kStatusControlCExit);
  return TRUE;
}

void InstallStopHandler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &gMainThread,
                  THREAD_SUSPEND_RESUME, FALSE, 0);
  SetConsoleCtrlHandler(StopWithoutTemporary, TRUE);
}

}  // namespace

struct Replacement::State {
  TargetKind kind = TargetKind::kNew;
  std::wstring path;  // the file to replace, links followed
  HANDLE hold = INVALID_HANDLE_VALUE;
  std::string temporary;
  std::wstring wideTemporary;

  // Windows refuses to replace a file that is still open, whatever its share mode.
  void Release() {
    if (hold != INVALID_HANDLE_VALUE) CloseHandle(hold);
    hold = INVALID_HANDLE_VALUE;
  }
};

Replacement::Replacement(const std::string& target) : state_(std::make_unique<State>()) {
  State& state = *state_;
  if (!WideFromUtf8(target, state.path)) {
    state.kind = TargetKind::kRefused;
    return;
  }
  // No access asked: this open only looks, so no share mode can refuse it.
  HANDLE handle =
      CreateFileW(state.path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A new file; a name that cannot be reached fails when the temporary file is created.
  if (handle == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool regular = GetFileType(handle) == FILE_TYPE_DISK &&
                       GetFileInformationByHandle(handle, &info) &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  state.kind = regular ? TargetKind::kRegular : TargetKind::kInPlace;
  const DWORD attributes = GetFileAttributesW(state.path.c_str());
  if (regular && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // A link: the file it leads to is replaced, the link stays.
    std::wstring path(kLongestPath, L'\0');
    const DWORD length =
        GetFinalPathNameByHandleW(handle, path.data(), kLongestPath, FILE_NAME_NORMALIZED);
    if (length > 0 && length < kLongestPath) state.path = path.substr(0, length);
  }
  CloseHandle(handle);
}

Replacement::~Replacement() {
  state_->Release();
  if (!state_->wideTemporary.empty()) {
    std::lock_guard<std::mutex> held(gPendingMutex);
    DeleteFileW(state_->wideTemporary.c_str());
    gPendingTemporary[0] = L'\0';
  }
}

TargetKind Replacement::kind() const { return state_->kind; }

const std::string& Replacement::temporaryName() const { return state_->temporary; }

bool Replacement::Hold() {
  // Lets deletion through, which is all the replacement does to it.
  state_->hold = CreateFileW(state_->path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return state_->hold != INVALID_HANDLE_VALUE;
}

bool Replacement::CreateTemporary() {
  State& state = *state_;
  TemporaryNames names(Utf8FromWide(state.path), NameLimits{"\\/:", 255, kLongestPath - 1, true});
  if (!names.possible()) return false;
  InstallStopHandler();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = names.Next();
    std::wstring wide;
    if (!WideFromUtf8(candidate, wide)) return false;
    std::lock_guard<std::mutex> held(gPendingMutex);
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      const DWORD length =
          GetFinalPathNameByHandleW(handle, gPendingFinalPath, kLongestPath, FILE_NAME_NORMALIZED);
      if (length == 0 || length >= kLongestPath) gPendingFinalPath[0] = L'\0';
      CloseHandle(handle);
      state.temporary = std::move(candidate);
      state.wideTemporary = std::move(wide);
      state.wideTemporary.copy(gPendingTemporary, state.wideTemporary.size());
      gPendingTemporary[state.wideTemporary.size()] = L'\0';
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

int Replacement::RenameOver() {
  State& state = *state_;
  state.Release();
  std::lock_guard<std::mutex> held(gPendingMutex);
  if (!MoveFileExW(state.wideTemporary.c_str(), state.path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return IoCodeFromWindowsError(GetLastError());
  }
  state.temporary.clear();
  state.wideTemporary.clear();
  gPendingTemporary[0] = L'\0';
  return 0;
}

}  // namespace tonquil
