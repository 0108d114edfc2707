// Exports of the library lifecycle and of configuration as a whole.
#include "QuorvixLog.h"
#include "config/ConfigFileReader.h"
#include "config/OptionParser.h"
#include "interface/Arguments.h"
#include "interface/Frames.h"

using namespace QuorvixLog;

extern "C" {

// The version check comes before the guard and stores no message.
QX_LOG_API int QX_LOG_InitWithVersionCheck(uint32_t major, uint32_t /*minor*/, uint32_t /*patch*/,
                                           const char* options, size_t optionsLength) {
  return boundaryFrame([&] {
    if (major != QX_LOG_VERSION_MAJOR) return QX_LOG_RESULT_VERSION_MISMATCH;
    return withLibraryLock(
        [&](LibraryState& state) { return initializeLibrary(state, optionTextArgument(options, optionsLength)); });
  });
}

QX_LOG_API int QX_LOG_Deinit(void) {
  return libraryFrame([](LibraryState& state) { return deinitializeLibrary(state); });
}

QX_LOG_API int QX_LOG_Version(uint32_t* major, uint32_t* minor, uint32_t* patch) {
  return boundaryFrame([&] {
    uint32_t& outMajor = required(major, "major");
    uint32_t& outMinor = required(minor, "minor");
    uint32_t& outPatch = required(patch, "patch");
    outMajor = QX_LOG_VERSION_MAJOR;
    outMinor = QX_LOG_VERSION_MINOR;
    outPatch = QX_LOG_VERSION_PATCH;
    return QX_LOG_RESULT_OK;
  });
}

// Parsing comes before the guard and the lock: a text that does not parse
// reports its error also from inside a tree change callback.
QX_LOG_API int QX_LOG_Configure(const char* options, size_t optionsLength) {
  return boundaryFrame([&] {
    ConfigurationRun run;
    parseOptions(run, optionTextArgument(options, optionsLength));
    return withLibraryLock([&](LibraryState& state) { return configureLibrary(state, run); });
  });
}

QX_LOG_API int QX_LOG_ConfigureFromFile(const char* filename, size_t filenameLength, bool optional) {
  return boundaryFrame([&] {
    ConfigurationRun run;
    readConfigFile(run, textArgument(filename, filenameLength, "filename"), optional);
    return withLibraryLock([&](LibraryState& state) { return configureLibrary(state, run); });
  });
}

}  // extern "C"
