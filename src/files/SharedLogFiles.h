// One writer per file in this process, however its name is spelt.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "files/LogFile.h"
#include "files/RotationPolicy.h"

namespace QuorvixLog::Files {

// The living writer of the file the name refers to, or a new one. Names are
// compared by Platform::fileKey (absolute, normal, one case on Windows), so
// "logs/a.log" and "./logs/a.log" share a writer, as do output file and
// important file on one name. The first writer of a file decides its
// rotation: a later request gets the living writer as it is, with its
// rotation or none (its arguments are still checked). Throws what the
// LogFile constructor throws, checkRotationPolicy's refusals, and
// std::system_error for a name that cannot be converted. Holds a lock of its
// own while the file opens; call it with no file lock held.
// With a header source, the caller becomes one of the file's header users.
std::shared_ptr<LogFile> sharedLogFile(std::string_view name, const std::optional<RotationPolicy>& rotation,
                                       HeaderSource header);

}  // namespace QuorvixLog::Files
