#pragma once

#include <string>
#include <string_view>

namespace tonquil {

// How this system spells and compares file names. Names are UTF-8 on both systems.

// What ends the folder part of a path: "/" on POSIX; on Windows also "\" and the ":" of a drive,
// so that "C:photo.png" names photo.png.
std::string_view PathSeparators();

// The name after the last of PathSeparators(): "photo.png" for "pictures/photo.png".
std::string_view OwnFileName(std::string_view path);

// True where a file name may follow `folder` directly. A drive alone ("C:") is not such a
// folder: "C:name" would mean the drive's current folder, not its root.
bool EndsInSeparator(std::string_view folder);

// Equal for two names that this system takes as one file: Windows ignores the case of ASCII
// letters, POSIX compares bytes.
std::string FileNameKey(std::string name);

}  // namespace tonquil
