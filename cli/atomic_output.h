#pragma once

#include <functional>
#include <string>

#include "platform/file_handle.h"

namespace tonquil {

// Writes the output file `target` through `write`, which fills the file it is handed (open for
// writing, empty, held against other writers) without closing it, throwing on failure.
//
// A regular file, or a name that does not exist yet, is replaced as a whole or not at all:
// `write` fills a new file in the target's folder, which takes the target's place only once it
// is complete. Until then it has no name where the system allows it, so that no ending of the
// process, however abrupt, leaves it behind (elsewhere ".NAME.XXXXXX", removed on every failure
// and by any signal that ends the process). On any failure the target keeps its old content.
// The new file takes over the old one's permission bits, and its owner and group where we may
// set them; a new name gets 0666 less the umask.
//
// OutputOpenError, before `write` is called, for: a name the system refuses or a missing folder;
// an existing target that is not writable or is held by another writer, as the window would
// need it; and one that its folder forbids replacing (no write permission there, or a sticky
// folder and someone else's file). Such a file is never written in place: a failure half-way
// would lose its old content.
//
// A symbolic link is followed: the file it points to is replaced and the link stays. A target
// that exists and is not a regular file (a device, a FIFO), or a link that leads nowhere, is
// opened as it is and handed to `write`.
//
// Errors name `target`, never the temporary file.
void WriteOutputFile(const std::string& target, const std::function<void(NativeFile file)>& write);

}  // namespace tonquil
