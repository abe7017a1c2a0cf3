// Windows side of platform/replace.h.
#include "platform/replace.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/file_names.h"
#include "platform/io_error.h"
#include "platform/temporary_names.h"
#include "platform/wide_text.h"

namespace tonquil {
namespace {

constexpr DWORD kLongestPath = 32768;

// Threads between clearing a temporary file's delete mark and its rename: for that moment it
// would outlive the process under its temporary name. A console stop waits them out; a rename
// that would start once the process is ending waits for the end instead.
std::atomic<int> gRenaming{0};
std::atomic<bool> gEnding{false};

constexpr UINT kStatusControlCExit = 0xC000013A;

// Ctrl+C, Ctrl+Break, a closed console, a logoff or a shutdown: the process ends as the system's
// own handler would end it, and every temporary file still marked goes with its handle.
BOOL WINAPI WaitForRenames(DWORD) {
  gEnding.store(true);
  while (gRenaming.load() != 0) Sleep(1);
  // Not the system's handler: under wine it ended the process with exit code 0, read as success.
  TerminateProcess(GetCurrentProcess(), kStatusControlCExit);
  return TRUE;
}

void InstallStopHandler() {
  static std::once_flag installed;
  std::call_once(installed, [] { SetConsoleCtrlHandler(WaitForRenames, TRUE); });
}

class RenamingStep {
 public:
  RenamingStep() {
    gRenaming.fetch_add(1);
    if (gEnding.load()) {
      gRenaming.fetch_sub(1);
      Sleep(INFINITE);
    }
  }
  ~RenamingStep() { gRenaming.fetch_sub(1); }
  RenamingStep(const RenamingStep&) = delete;
  RenamingStep& operator=(const RenamingStep&) = delete;
};

// The system removes a file marked so when its last handle closes, however the process ends.
bool MarkForDeletion(HANDLE file, bool deleteIt) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deleteIt ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) !=
         0;
}

// Renames the open file `file` over `target`, a full path.
bool RenameOpenFile(HANDLE file, const std::wstring& target) {
  const std::size_t nameBytes = target.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(rename->FileName, target.c_str(), nameBytes + sizeof(wchar_t));
  return SetFileInformationByHandle(file, FileRenameInfo, rename,
                                    static_cast<DWORD>(buffer.size())) != 0;
}

std::optional<std::wstring> FullPath(const std::wstring& path) {
  std::wstring full(kLongestPath, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), kLongestPath, full.data(), nullptr);
  if (length == 0 || length >= kLongestPath) return std::nullopt;
  full.resize(length);
  return full;
}

}  // namespace

struct Replacement::State {
  TargetKind kind = TargetKind::kNew;
  std::wstring path;  // the file to replace, links followed
  HANDLE hold = INVALID_HANDLE_VALUE;
  HANDLE temporary = INVALID_HANDLE_VALUE;
  bool marked = false;  // the temporary goes when its handle closes
  std::wstring temporaryName;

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
  State& state = *state_;
  state.Release();
  if (state.temporary != INVALID_HANDLE_VALUE) CloseHandle(state.temporary);
  // A file system that would not mark it: removed by name.
  if (!state.temporaryName.empty() && !state.marked) DeleteFileW(state.temporaryName.c_str());
}

TargetKind Replacement::kind() const { return state_->kind; }

bool Replacement::Hold() {
  // Lets deletion through, which is all the replacement does to it.
  state_->hold = CreateFileW(state_->path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return state_->hold != INVALID_HANDLE_VALUE;
}

NativeFile Replacement::CreateTemporary() {
  State& state = *state_;
  // The rename goes through the handle, which wants the target's full path.
  const std::optional<std::wstring> full = FullPath(state.path);
  if (!full) return kNoFile;
  state.path = *full;
  TemporaryNames names(Utf8FromWide(state.path),
                       NameLimits{PathSeparators(), 255, kLongestPath - 1, true});
  if (!names.possible()) return kNoFile;
  InstallStopHandler();
  const bool created = UseFreeName(names, [&state](const std::string& candidate) {
    std::wstring wide;
    if (!WideFromUtf8(candidate, wide)) return NameUse::kFailed;
    // Share mode 0: nobody else opens it meanwhile, as for every output.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? NameUse::kTaken
                                                                         : NameUse::kFailed;
    }
    state.temporary = handle;
    state.temporaryName = std::move(wide);
    state.marked = MarkForDeletion(handle, true);
    return NameUse::kDone;
  });
  return created ? reinterpret_cast<NativeFile>(state.temporary) : kNoFile;
}

int Replacement::RenameOver() {
  State& state = *state_;
  state.Release();
  RenamingStep step;
  if (state.marked && !MarkForDeletion(state.temporary, false)) {
    return IoCodeFromWindowsError(GetLastError());
  }
  if (!RenameOpenFile(state.temporary, state.path)) {
    const DWORD error = GetLastError();
    if (state.marked) state.marked = MarkForDeletion(state.temporary, true);
    return IoCodeFromWindowsError(error);
  }
  state.marked = false;
  state.temporaryName.clear();
  const bool closed = CloseHandle(state.temporary) != 0;
  state.temporary = INVALID_HANDLE_VALUE;
  return closed ? 0 : kDiskFull;
}

}  // namespace tonquil
