// Windows side of platform/file_identity.h.
#include "platform/file_identity.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace tonquil {

std::optional<FileIdentity> IdentityOf(const std::string& name) {
  std::wstring wide;
  if (!WideFromUtf8(name, wide)) return std::nullopt;
  // No access asked and every sharing allowed: a file that another program holds unshared still
  // tells who it is. Backup semantics let a folder be opened too.
  HANDLE handle =
      CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  return FileIdentity{
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

}  // namespace tonquil
