// The texts of the option language's refusals, in one place: they reach
// clients as the last error message, and clients, the checker and tests
// compare them. A message is "<what><usage>", for example "Too many
// arguments" followed by the option's usage text.
#pragma once

namespace QuorvixLog::ConfigErrorText {

// What is wrong with an option's arguments.
constexpr const char* tooManyArguments = "Too many arguments";
constexpr const char* tooFewArguments = "Too few arguments";
constexpr const char* invalidArguments = "Invalid arguments";
// "Invalid argument '<word>'" then the usage or the list below.
constexpr const char* invalidArgumentBefore = "Invalid argument '";
constexpr const char* availableLevels =
    " for log-level option. Available log levels: off, critical, error, warning, info, debug, trace, verbose, all";

// The usage texts of the options.
constexpr const char* levelUsage = " for log-level option. Usage: 'log-level /path/of/logger info'";
constexpr const char* consoleUsage = " for log-console option. Usage: 'log-console $loggerName [on|off]'";
constexpr const char* consoleColorUsage =
    " for log-console-color option. Usage: 'log-console-color $loggerName (auto|on|off)'";
constexpr const char* fileUsage =
    " for log-file option. Usage: 'log-file [$loggerName] $filename [(rotate|rotate-on-open) [$size $count]]'";
constexpr const char* importantFileUsage =
    " for log-important-file option. Usage: 'log-important-file [$loggerName] $filename "
    "[(rotate|rotate-on-open) [$size $count]]'";
constexpr const char* formatUsage = " for log-format option. Usage: 'log-format [$loggerName] (text|text-lf|json)'";
constexpr const char* journaldUsage =
    " for log-journald option. Usage: 'log-journald [$loggerName] (on|off) [$namespace]'";
constexpr const char* syslogUsage =
    " for log-syslog option. Usage: 'log-syslog [$loggerName] (off|unix:$path|udp://$host:$port|tcp://$host:$port) "
    "[$facility]'";
constexpr const char* configFileUsage = " for log-config-file option. Usage: 'log-config-file $filename [optional]'";

// Values (std::invalid_argument and std::out_of_range, code 1).
constexpr const char* invalidBoolean = "Invalid boolean literal";
constexpr const char* numberOutOfRange = "stoul argument out of range";
// "Invalid arguments for <option> option, size and count must be whole numbers"
constexpr const char* notAWholeNumberBefore = "Invalid arguments for ";
constexpr const char* notAWholeNumberAfter = " option, size and count must be whole numbers";

// Configuration files; the file name as written goes between the two parts.
constexpr const char* tooManyFiles = "Too many configuration files";
constexpr const char* circularFiles = "Circular configuration files";
constexpr const char* fileNotFoundBefore = "Log configuration file \"";
constexpr const char* fileNotFoundAfter = "\" not found";
constexpr const char* fileTooLargeBefore = "Log configuration file \"";
constexpr const char* fileTooLargeAfter = "\" is larger than the limit of ";  // then the limit and " bytes"
constexpr const char* openFailedBefore = "Failed to open log configuration file \"";
constexpr const char* readFailedBefore = "Failed to read log configuration file \"";
constexpr const char* fileNameAfter = "\"";

}  // namespace QuorvixLog::ConfigErrorText
