#include <windows.h>

#include <mutex>
#include <optional>
#include <random>

#include "atomic_output.h"
#include "fatal_errors.h"
#include "io_error.h"
#include "wide_text.h"

namespace tonquil {
namespace {

constexpr DWORD kStatusControlCExit = 0xC000013A;

// The temporary file that a console stop must not leave behind; empty when there is none. Its
// final path names it in the handle search below.
std::mutex gPendingMutex;
wchar_t gPendingTemporary[32768];
wchar_t gPendingFinalPath[32768];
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
  wchar_t path[32768];
  for (std::uintptr_t value = 4; value < (1u << 16); value += 4) {
    HANDLE handle = reinterpret_cast<HANDLE>(value);
    if (GetFileType(handle) != FILE_TYPE_DISK) continue;
    const DWORD length = GetFinalPathNameByHandleW(handle, path, 32768, FILE_NAME_NORMALIZED);
    if (length > 0 && length < 32768 && SameFile(path, gPendingFinalPath)) CloseHandle(handle);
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

// Where the file's own name begins: after the last '\', '/' or drive colon.
std::size_t OwnNameStart(const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L"\\/:");
  return cut == std::wstring::npos ? 0 : cut + 1;
}

// A new, empty file beside `path`, removed again unless renamed over `path`.
class TemporaryFile {
 public:
  // Leaves name() empty when no file could be created.
  explicit TemporaryFile(const std::wstring& path) {
    const std::size_t start = OwnNameStart(path);
    const std::wstring folder = path.substr(0, start);
    std::wstring base = path.substr(start);
    // ".NAME.XXXXXX" must stay a valid name even when NAME is as long as a name may be.
    constexpr std::size_t kSuffixLength = 6;
    if (base.size() > 255 - kSuffixLength - 2) base.resize(255 - kSuffixLength - 2);
    // A cut between the halves of a surrogate pair would leave half a character.
    if (!base.empty() && IS_HIGH_SURROGATE(base.back())) base.pop_back();
    if (folder.size() + base.size() + kSuffixLength + 2 >= 32767) return;

    InstallStopHandler();
    static constexpr wchar_t kLetters[] =
        L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device randomSource;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters / sizeof kLetters[0] - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::wstring candidate = folder + L"." + base + L".";
      for (std::size_t i = 0; i < kSuffixLength; ++i) candidate += kLetters[pick(randomSource)];
      std::lock_guard<std::mutex> held(gPendingMutex);
      HANDLE handle = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        const DWORD length =
            GetFinalPathNameByHandleW(handle, gPendingFinalPath, 32768, FILE_NAME_NORMALIZED);
        if (length == 0 || length >= 32768) gPendingFinalPath[0] = L'\0';
        CloseHandle(handle);
        name_ = std::move(candidate);
        name_.copy(gPendingTemporary, name_.size());
        gPendingTemporary[name_.size()] = L'\0';
        return;
      }
      if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return;
    }
  }

  ~TemporaryFile() {
    if (name_.empty()) return;
    std::lock_guard<std::mutex> held(gPendingMutex);
    DeleteFileW(name_.c_str());
    gPendingTemporary[0] = L'\0';
  }

  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::wstring& name() const { return name_; }

  // Returns the Windows error of a failed replacement (the file is then removed later), or 0.
  DWORD RenameOver(const std::wstring& path) {
    std::lock_guard<std::mutex> held(gPendingMutex);
    if (!MoveFileExW(name_.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return GetLastError();
    }
    name_.clear();
    gPendingTemporary[0] = L'\0';
    return 0;
  }

 private:
  std::wstring name_;
};

// An existing regular target is opened for writing, without emptying it, to check that it may be
// written and to hold off other writers while its replacement is written. It lets deletion
// through, which is all the replacement does to it.
class TargetHold {
 public:
  explicit TargetHold(const std::wstring& path)
      : handle_(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~TargetHold() { Release(); }
  TargetHold(const TargetHold&) = delete;
  TargetHold& operator=(const TargetHold&) = delete;

  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Windows refuses to replace a file that is still open, whatever its share mode.
  void Release() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

struct Destination {
  std::wstring path;  // the file to replace, links resolved
  bool replace = false;
  bool exists = false;
};

Destination Classify(const std::wstring& target) {
  // No access asked: this open only looks, so no share mode can refuse it.
  HANDLE handle =
      CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // A new file; a name that cannot be reached fails when the temporary file is created.
    return {target, true, false};
  }
  Destination destination{target, false, true};
  BY_HANDLE_FILE_INFORMATION info{};
  const bool regular = GetFileType(handle) == FILE_TYPE_DISK &&
                       GetFileInformationByHandle(handle, &info) &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (regular) {
    destination.replace = true;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      // A link: the file it leads to is replaced, the link stays.
      std::wstring path(32768, L'\0');
      const DWORD length =
          GetFinalPathNameByHandleW(handle, path.data(), 32768, FILE_NAME_NORMALIZED);
      if (length > 0 && length < 32768) destination.path = path.substr(0, length);
    }
  }
  CloseHandle(handle);
  return destination;
}

}  // namespace

void WriteOutputFile(const std::string& target,
                     const std::function<void(const std::string& fileName)>& write) {
  std::wstring wideTarget;
  if (!WideFromUtf8(target, wideTarget)) throw OutputOpenError(target);
  const Destination destination = Classify(wideTarget);
  if (!destination.replace) {
    write(target);
    return;
  }

  std::optional<TargetHold> hold;
  if (destination.exists) {
    hold.emplace(destination.path);
    if (!hold->held()) throw OutputOpenError(target);
  }
  TemporaryFile temporary(destination.path);
  if (temporary.name().empty()) throw OutputOpenError(target);
  try {
    write(Utf8FromWide(temporary.name()));
  } catch (const IoError& error) {
    throw IoError(error.code(), target);
  } catch (const OutputOpenError&) {
    throw OutputOpenError(target);
  }
  if (hold) hold->Release();
  if (const DWORD error = temporary.RenameOver(destination.path); error != 0) {
    throw IoError(IoCodeFromWindowsError(error), target);
  }
}

}  // namespace tonquil
