// The names of a rotating file's backups: "{}.{}{}" of the name without its
// extension, the index and the extension ("logs/a.log" -> "logs/a.1.log").
// Index 0 is the name itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace QuorvixLog::Files {

// The extension starts at the last dot of the last component, unless that dot
// begins or ends the component (".profile", "name.").
template <typename String>
String rotationName(const String& name, std::uint64_t index) {
  if (index == 0) return name;
  const auto separator = name.find_last_of(String{'/', '\\'});
  const auto componentStart = separator == String::npos ? 0 : separator + 1;
  const auto dot = name.rfind('.');
  const bool hasExtension = dot != String::npos && dot > componentStart && dot + 1 < name.size();
  const auto stem = hasExtension ? name.substr(0, dot) : name;
  const auto extension = hasExtension ? name.substr(dot) : String{};
  const std::string number = "." + std::to_string(index);
  return stem + String(number.begin(), number.end()) + extension;
}

inline std::filesystem::path rotationName(const std::filesystem::path& path, std::uint64_t index) {
  return std::filesystem::path(rotationName(path.native(), index));
}

}  // namespace QuorvixLog::Files
