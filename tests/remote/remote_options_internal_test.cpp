// log-journald and log-syslog: the forms the option language takes, what
// they store and how bad targets fail.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/Exceptions.h"
#include "config/OptionParser.h"

using namespace QuorvixLog;

namespace {

// Writes a record's remote outputs as text. Each output has three states: never set, which adds
// nothing; set but empty, which is "off"; and set with a target. The outer test must come first,
// since the inner one reads through it.
std::string describe(const LoggerOptions& record) {
  std::string text;
  if (record.journalOutput) {
    text += *record.journalOutput ? " journal=[" + (*record.journalOutput)->journalNamespace + "|" +
                                        (*record.journalOutput)->identifier + "]"
                                  : " journal=off";
  }
  if (record.syslogOutput) {
    text += *record.syslogOutput
                ? " syslog=" + (*record.syslogOutput)->text() + "|" + std::to_string((*record.syslogOutput)->facility) +
                      "|" + (*record.syslogOutput)->appName
                : " syslog=off";
  }
  // Each part starts with a space, so the first one is cut off. An empty text is returned as it
  // is, because substr(1) would throw on it.
  return text.empty() ? text : text.substr(1);
}

// Parses into a fresh run and describes every record left there, so an option that touched a
// further logger shows up as an extra entry in the map.
std::map<std::string, std::string> parsed(const std::string& options) {
  ConfigurationRun run;
  parseOptions(run, options);
  std::map<std::string, std::string> records;
  for (const auto& [path, record] : run.records) records[path] = describe(record);
  return records;
}

TEST(RemoteOptions, TheFormsAndWhatTheyStore) {
  const struct {
    const char* options;
    std::map<std::string, std::string> records;
  } cases[] = {
      {"log-journald on", {{"/", "journal=[|]"}}},
      {"log-journald /app on", {{"/app", "journal=[|]"}}},
      {"log-journald on prod", {{"/", "journal=[prod|]"}}},
      {"log-journald /app on prod", {{"/app", "journal=[prod|]"}}},
      {"log-journald /app off", {{"/app", "journal=off"}}},
      {"log-name motor\nlog-journald on", {{"/motor", "journal=[|motor]"}}},
      {"log-syslog tcp://127.0.0.1:514", {{"/", "syslog=tcp://127.0.0.1:514|1|"}}},
      {"log-syslog /app udp://h:10514", {{"/app", "syslog=udp://h:10514|1|"}}},
      {"log-syslog unix:/dev/log daemon", {{"/", "syslog=unix:/dev/log|3|"}}},
      {"log-syslog /app tcp://[::1]:6514 local4", {{"/app", "syslog=tcp://[::1]:6514|20|"}}},
      {"log-syslog /app off", {{"/app", "syslog=off"}}},
      {"log-name /svc\nlog-syslog sub tcp://h:1", {{"/svc/sub", "syslog=tcp://h:1|1|svc"}}},
  };
  // Whole maps are compared, path and content. After "log-name /svc" the relative name "sub" means
  // "/svc/sub", while the app name stored is "svc".
  for (const auto& c : cases) EXPECT_EQ(parsed(c.options), c.records) << c.options;
}

TEST(RemoteOptions, RefusalsNameTheProblem) {
  const struct {
    const char* options;
    const char* part;
  } cases[] = {
      {"log-journald", "Too few arguments"},
      {"log-journald /a on ns extra", "Too many arguments"},
      {"log-journald maybe", "Invalid argument 'maybe'"},
      {"log-journald off ns", "A namespace goes only with 'on'"},
      {"log-journald on a/b", "journal namespace"},
      {"log-syslog", "Too few arguments"},
      {"log-syslog tcp://h:99999", "a port is a number from 1 to 65535"},
      {"log-syslog /app tcp://h:514 lokal0", "unknown syslog facility 'lokal0'"},
      {"log-syslog /app syslog.example:514", "the forms are"},
      {"log-syslog off user", "A facility goes only with a target"},
  };
  for (const auto& c : cases) {
    // A new run for each case, so nothing stored before one refusal can influence the next.
    ConfigurationRun run;
    try {
      parseOptions(run, c.options);
      // Records the failure without leaving the loop, so the remaining cases still run. An
      // exception of another type is not caught here and fails the test.
      ADD_FAILURE() << c.options << " was accepted";
    } catch (const InvalidConfigurationException& e) {
      // Looks for a part of the message only, so the text around it may change.
      EXPECT_NE(std::string(e.what()).find(c.part), std::string::npos) << c.options << ": " << e.what();
    }
  }
}

}  // namespace
