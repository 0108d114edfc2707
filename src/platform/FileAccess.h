// What the configuration reader and the log file writer need of the file
// system: turning a narrow file name into a path, making it absolute, asking
// whether it exists, making the folders on a file's way, and reading a whole
// file that other processes may be reading and writing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace QuorvixLog::Platform {

// The name's bytes in the platform's narrow encoding for file names. Throws
// std::system_error when they cannot be converted, and for a name with a NUL
// inside.
std::filesystem::path pathFromNarrow(std::string_view name);

// Absolute against the current working directory, "." and ".." resolved
// lexically (links are not followed), separators unified. Throws
// std::filesystem::filesystem_error ("absolute") when that fails.
std::filesystem::path absolutePath(const std::filesystem::path& path);

// False when the file or a directory on its way is absent; a directory
// exists, and so does a loop of symbolic links (which no open can follow).
// Long names work (on Windows through extendedLengthPath), here and in
// readWholeFile. Any other failure of the query throws
// std::filesystem::filesystem_error for the operation "exists".
bool pathExists(const std::filesystem::path& path);

// The path in the form the system opens whatever its length, for handing to
// file system calls (not for showing). On Windows a path whose absolute form
// has MAX_PATH - 12 characters or more (the limit for folders) becomes that
// absolute form as an extended-length path ("\\?\C:\..." or
// "\\?\UNC\server\..."); shorter ones, and those already in a "\\?\"
// or "\\.\" form, come back as they are. Elsewhere the path is returned
// unchanged. Throws std::filesystem::filesystem_error ("absolute").
std::filesystem::path extendedLengthPath(const std::filesystem::path& path);

// Makes every missing folder on the way to the file (not the file), long and
// extended-length paths included. Throws std::filesystem::filesystem_error
// ("create_directories") when one cannot be made.
void createParentDirectories(const std::filesystem::path& file);

enum class ReadResult { Read, OpenFailed, ReadFailed, TooLarge };

// Reads the whole file into contents, opened for reading with others allowed
// to read and write it meanwhile. Only regular files are read: a directory,
// device, pipe or socket is OpenFailed, so that nothing blocks or reads
// without end. A file larger than maxSize bytes, by its size or by what it
// yields (a file of the proc file system reports size 0), is TooLarge, with
// at most maxSize bytes read. No handle stays open when this returns.
ReadResult readWholeFile(const std::filesystem::path& path, std::string& contents, std::size_t maxSize);

}  // namespace QuorvixLog::Platform
