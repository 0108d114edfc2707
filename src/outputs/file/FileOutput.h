// The file outputs behind the output file and important file settings,
// shared per file.
#pragma once

#include <optional>
#include <string_view>

#include "common/Rotation.h"
#include "common/SinkPtr.h"
#include "files/LogFile.h"
#include "outputs/format/RecordFormat.h"

namespace QuorvixLog {

enum class FileRole {
  OutputFile,     // threshold 0, writes the header
  ImportantFile,  // threshold 4 (warning), no header
};

using Files::HeaderSource;

// One process-wide cache, keyed by the file's Platform::fileKey (absolute and
// normal: "log.txt" and "./log.txt" are one file), holds per file the
// process's one writer (src/files/) and the living sinks over it, one per
// kind: the role, with or without rotation. A living sink of the kind is
// returned as it is, whatever the other arguments. Otherwise the rotation's
// values are checked (spdlog's exception with Rotation::refusal's text) and a
// new sink is made over the file's living writer, or over a new one, which
// opens the file for appending, creating missing directories; the first
// writer of a file decides its rotation, later sinks write through it as it
// is. So output file and important file on one name share the writer: whole
// lines, one rotation.
//
// A file has one format while its writer lives: its sinks write every record
// in it, whatever the record's logger asks for, and a request in another
// format is refused (spdlog's exception, "Log file ... is open in the text
// format and cannot be written in the json format"). header must render in
// that format.
//
// An output file's sink is one of the file's header users: header's text
// goes at the top of every file the writer opens (also after each rotation
// and reopening) while the sink lives; header is read at every open, and may
// be null. An important file ignores it.
//
// Opening failures throw spdlog's exception ("Failed opening file ... for
// writing"), a name that cannot be converted std::system_error. The cache's
// lock is held while a file opens and its header is written; call it with no
// file or sink lock held (a node lock is fine, never the other way round).
// The name must not be empty.
SinkPtr fileOutput(FileRole role, std::string_view name, const std::optional<Rotation>& rotation, HeaderSource header,
                   RecordFormat format = RecordFormat::Text);

}  // namespace QuorvixLog
