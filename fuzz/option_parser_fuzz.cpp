// Feeds arbitrary bytes to the option parser. Every input must either fill
// the run or fail with one of the parser's exceptions; crashes, hangs, reads
// outside the input and any other kind of exception are findings. A listener
// checks what the parser tells the checker: line numbers that grow within a
// text, files that end when they parse, events only within a line.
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
#include <vector>

#include "common/Exceptions.h"
#include "config/OptionParser.h"
#include "config/ParseListener.h"

using namespace QuorvixLog;

namespace {

// Every record key a parse produces is an absolute logger path.
void checkRun(const ConfigurationRun& run) {
  for (const auto& entry : run.records)
    if (entry.first.empty() || entry.first.front() != '/') std::abort();
}

class CheckingListener final : public ParseListener {
 public:
  void fileStarted(std::string_view, const std::filesystem::path& path) override {
    if (!path.is_absolute()) std::abort();
    lastLines_.push_back(0);
  }
  void fileEnded() override {
    if (lastLines_.size() < 2) std::abort();  // the outermost text is not a file
    lastLines_.pop_back();
  }
  void lineStarted(std::size_t number, std::string_view line) override {
    if (number <= lastLines_.back() || line.empty()) std::abort();
    lastLines_.back() = number;
  }
  void unknownOption(std::string_view) override { inLine(); }
  void loggerNamed(std::string_view path) override {
    inLine();
    if (path.empty()) std::abort();
  }
  void unknownLevelWord(std::string_view) override { inLine(); }
  void unknownFormatWord(std::string_view) override { inLine(); }
  void logFileNamed(std::string_view, std::string_view, std::string_view filename) override {
    inLine();
    if (filename.empty()) std::abort();
  }
  void rotationWritten(std::string_view, std::string_view, std::string_view size, std::string_view count) override {
    inLine();
    if (size.empty() != count.empty()) std::abort();
  }
  // After a successful parse every file has ended.
  void checkEnded() const {
    if (lastLines_.size() != 1) std::abort();
  }

 private:
  void inLine() const {
    if (lastLines_.back() == 0) std::abort();
  }
  std::vector<std::size_t> lastLines_{0};  // per open text, the outermost first
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ConfigurationRun run;
  CheckingListener listener;
  run.listener = &listener;
  try {
    parseOptions(run, std::string_view(reinterpret_cast<const char*>(data), size));
    listener.checkEnded();
  } catch (const InvalidConfigurationException&) {
  } catch (const std::invalid_argument&) {
  } catch (const std::out_of_range&) {
  } catch (const std::system_error&) {  // the file system's own failures
  }
  checkRun(run);
  return 0;
}
