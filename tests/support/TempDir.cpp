/*
 * Makes a directory under the system's temporary one and removes it with its owner.
 */
#include "support/TempDir.h"

#include <atomic>
#include <chrono>
#include <random>
#include <system_error>

namespace qxtest {

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // The counter keeps names apart within one process.
  path_ = std::filesystem::temp_directory_path() /
          ("qxtest-" + std::to_string(seed()) + "-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error_code a failed removal does not throw from the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& name) const { return (path_ / name).string(); }

}  // namespace qxtest
