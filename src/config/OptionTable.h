// The option names of the option language, in their fixed order.
#pragma once

#include <array>
#include <string_view>

namespace QuorvixLog {

namespace Option {
constexpr std::string_view AutoConfigFile = "log-auto-config-file";
constexpr std::string_view ConfigFile = "log-config-file";
constexpr std::string_view Console = "log-console";
constexpr std::string_view EnforceInit = "log-enforce-init";
constexpr std::string_view File = "log-file";
constexpr std::string_view Level = "log-level";
constexpr std::string_view Name = "log-name";
// Extensions to interface 2.8.1, after its names so that their positions stay.
constexpr std::string_view ImportantFile = "log-important-file";
constexpr std::string_view ConsoleColor = "log-console-color";
constexpr std::string_view Format = "log-format";
constexpr std::string_view CrashHandler = "log-crash-handler";
constexpr std::string_view Journald = "log-journald";
constexpr std::string_view Syslog = "log-syslog";
}  // namespace Option

// Each entry views a NUL-terminated literal, so .data() may be handed out as
// a C string.
inline constexpr std::array optionNames{
    Option::AutoConfigFile, Option::ConfigFile, Option::Console,       Option::EnforceInit,  Option::File,
    Option::Level,          Option::Name,       Option::ImportantFile, Option::ConsoleColor, Option::Format,
    Option::CrashHandler,   Option::Journald,   Option::Syslog};

}  // namespace QuorvixLog
