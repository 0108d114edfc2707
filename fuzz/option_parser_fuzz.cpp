// Feeds arbitrary bytes to the option parser. Every input must either fill
// the run or fail with one of the parser's exceptions; crashes, hangs, reads
// outside the input and any other kind of exception are findings.
//
// Option lines may name configuration files: run the fuzzer in an empty
// scratch directory (scripts/stages/fuzz.sh does).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "config/OptionParser.h"
#include "common/Exceptions.h"

using namespace QuorvixLog;

namespace {

// Every record key a parse produces is an absolute logger path.
void checkRun(const ConfigurationRun& run) {
  for (const auto& entry : run.records)
    if (entry.first.empty() || entry.first.front() != '/') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ConfigurationRun run;
  try {
    parseOptions(run, std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const InvalidConfigurationException&) {
  } catch (const std::invalid_argument&) {
  } catch (const std::out_of_range&) {
  } catch (const std::system_error&) {  // the file system's own failures
  }
  checkRun(run);
  return 0;
}
