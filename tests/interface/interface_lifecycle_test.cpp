// Initialisation, shut-down, the version and the enforcement of initialisation.
#include <QuorvixLog.h>
#include <gtest/gtest.h>

#include "interface/ClientSupport.h"
#include "support/TempDir.h"

using namespace qxtest;

namespace {

// Checks the library's process-wide state through its C interface: the count of initialisations,
// the enforcement option, the last error text and the loggers still held. The tests bring that
// state about by calls such as init, configure and Free, then read the result code, lastError() or
// the lines the root logger wrote to a temporary file. Order matters throughout, since the same
// call gives another result once initialisation, enforcement or a logger's reference count has
// changed. The text below must match the library's warning to the letter, because the reports are
// compared from it to their end.
constexpr std::string_view stillActiveText =
    "There were still loggers active when calling QX_LOG_Deinit(). Please use QX_LOG_Logger_Free() to release "
    "logger handles. Still active:\n";

TEST(Lifecycle, VersionIsTwoNineZeroAndClientsOfTwoEightOneStillStart) {
  uint32_t major = 0, minor = 0, patch = 0;
  ASSERT_EQ(QX_LOG_Version(&major, &minor, &patch), QX_LOG_RESULT_OK);
  EXPECT_EQ(major, 2u);
  EXPECT_EQ(minor, 9u);
  EXPECT_EQ(patch, 0u);
  // A client built for 2.8.1 asks with its own numbers.
  ASSERT_EQ(QX_LOG_InitWithVersionCheck(2, 8, 1, "log-auto-config-file off", 24), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);
}

TEST(Lifecycle, OtherMajorVersionIsRefusedWithoutTouchingTheLastError) {
  // The null arguments make this call fail on purpose: the error text it leaves is the mark that
  // the refusals below must not overwrite.
  ASSERT_EQ(QX_LOG_Version(nullptr, nullptr, nullptr), QX_LOG_RESULT_INVALID_ARGUMENT);
  const std::string earlier = lastError();
  ASSERT_FALSE(earlier.empty());

  for (uint32_t major : {0u, 1u, 3u}) {
    EXPECT_EQ(QX_LOG_InitWithVersionCheck(major, 8, 1, nullptr, 0), QX_LOG_RESULT_VERSION_MISMATCH);
  }
  EXPECT_EQ(lastError(), earlier);
  // Nothing was counted.
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_NOT_INITIALIZED);

  // A minor and patch beyond the library's own 2.9.0 are no obstacle as long as the major is 2; 24
  // is the length of the option text.
  EXPECT_EQ(QX_LOG_InitWithVersionCheck(2, 99, 99, "log-auto-config-file off", 24), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);
}

TEST(Lifecycle, InitialisationsNestAndDeinitWithoutInitIsRefused) {
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_NOT_INITIALIZED);
  EXPECT_EQ(lastError(), "QX_LOG_Deinit() should only be called after a successful QX_LOG_Init()");

  // Two initialisations need two Deinit calls, so the count goes 1, 2, 1, 0 and the third Deinit
  // is refused like the one at the start.
  ASSERT_EQ(init(), QX_LOG_RESULT_OK);
  ASSERT_EQ(init(), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_NOT_INITIALIZED);
}

TEST(Lifecycle, TheLastDeinitListsHeldLoggersAndStaysInitialised) {
  TempDir dir;
  const std::string file = dir.file("root.log");
  ASSERT_EQ(init(), QX_LOG_RESULT_OK);
  RootLog rootLog(file);
  // The reports below are expected to name just /a/b and /z, so the root handle must be given up
  // first; the file stays readable through rootLog.
  rootLog.release();
  // Both spellings lead to one logger, and the second request raises its reference count to 2, the
  // number expected in the report.
  QX_LOG_Logger* ab = getOrCreate("a/b");
  ASSERT_EQ(getOrCreate("/a/b"), ab);
  QX_LOG_Logger* z = getOrCreate("z");
  ASSERT_EQ(configure("log-level /q info"), QX_LOG_RESULT_OK);  // a message of an earlier failure must stay
  ASSERT_EQ(QX_LOG_Logger_Free(nullptr), QX_LOG_RESULT_INVALID_ARGUMENT);
  const std::string earlier = lastError();

  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_LOGGERS_STILL_ACTIVE);
  EXPECT_EQ(lastError(), earlier);
  // Registry order is by address; either order of the two lines is allowed.
  const std::string one = "/a/b (refcount: 2)", two = "/z (refcount: 1)";
  // Adding the matches for both orders and asking for 1 proves that exactly one report was
  // written, whichever order it has.
  const auto reports = rootLog.linesEndingWith(std::string(stillActiveText) + one + "\n" + two);
  const auto swapped = rootLog.linesEndingWith(std::string(stillActiveText) + two + "\n" + one);
  ASSERT_EQ(reports.size() + swapped.size(), 1u) << readFile(file);
  const std::string& line = reports.empty() ? swapped[0] : reports[0];
  EXPECT_EQ(line.rfind("[Warning ] [", 0), 0u) << line;
  EXPECT_NE(line.find("] [] There were still loggers"), std::string::npos) << line;

  // Still initialised: no deprecation warning, and Deinit works once freed.
  ASSERT_EQ(QX_LOG_Logger_Free(ab), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_LOGGERS_STILL_ACTIVE);
  EXPECT_EQ(rootLog.linesEndingWith(std::string(stillActiveText) + "/a/b (refcount: 1)\n" + two).size() +
                rootLog.linesEndingWith(std::string(stillActiveText) + two + "\n/a/b (refcount: 1)").size(),
            1u);
  ASSERT_EQ(QX_LOG_Logger_Free(ab), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_Free(z), QX_LOG_RESULT_OK);
  // Had the refused Deinit dropped the initialisation, the guarded Free calls above would have
  // logged this warning.
  EXPECT_TRUE(rootLog.linesEndingWith(deprecationText).empty());
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_NOT_INITIALIZED);
}

TEST(Lifecycle, CallsWithoutInitWarnOnEveryGuardedCallButNotOnPerLoggerCalls) {
  TempDir dir;
  RootLog rootLog(dir.file("root.log"));  // its own Get warned before the file was set
  ASSERT_TRUE(rootLog.linesEndingWith(deprecationText).empty());

  QX_LOG_Logger* logger = nullptr;
  ASSERT_EQ(QX_LOG_Logger_Create("x", 1, &logger), QX_LOG_RESULT_OK);
  auto warnings = rootLog.linesEndingWith(deprecationText);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("[Warning ] [", 0), 0u) << warnings[0];
  EXPECT_NE(warnings[0].find("] [] Calling this function"), std::string::npos) << warnings[0];

  EXPECT_EQ(QX_LOG_Logger_SetLogLevel(logger, QX_LOG_LEVEL_ERROR, false), QX_LOG_RESULT_OK);
  EXPECT_EQ(logText(logger, QX_LOG_LEVEL_ERROR, "per-logger calls do not warn"), QX_LOG_RESULT_OK);
  EXPECT_EQ(rootLog.linesEndingWith(deprecationText).size(), 1u);
  // Free is guarded too, unlike the two per-logger calls above, and takes the number of warnings
  // from 1 to 2.
  EXPECT_EQ(QX_LOG_Logger_Free(logger), QX_LOG_RESULT_OK);
  EXPECT_EQ(rootLog.linesEndingWith(deprecationText).size(), 2u);
}

TEST(Lifecycle, EnforcementRefusesUninitialisedCallsUntilConfigurationDropsIt) {
  ASSERT_EQ(init("log-auto-config-file false\nlog-enforce-init true"), QX_LOG_RESULT_OK);
  // Enforcement outlasts this Deinit, which is what leaves the calls below refused.
  ASSERT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);

  // A marker that is compared but not dereferenced: it shows that refused calls leave the output
  // pointer alone.
  QX_LOG_Logger* const untouched = reinterpret_cast<QX_LOG_Logger*>(0x1);
  QX_LOG_Logger* logger = untouched;
  EXPECT_EQ(QX_LOG_Logger_Create("x", 1, &logger), QX_LOG_RESULT_NOT_INITIALIZED);
  EXPECT_EQ(lastError(), "Call QX_LOG_Init() before accessing loggers.");
  EXPECT_EQ(QX_LOG_Logger_Get("x", 1, &logger), QX_LOG_RESULT_NOT_INITIALIZED);
  EXPECT_EQ(QX_LOG_Logger_CreateWithOptions("y", 1, nullptr, 0, &logger), QX_LOG_RESULT_NOT_INITIALIZED);
  EXPECT_EQ(logger, untouched);
  // Deinit has its own message.
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_NOT_INITIALIZED);
  EXPECT_EQ(lastError(), "QX_LOG_Deinit() should only be called after a successful QX_LOG_Init()");

  // A configuration without the option switches enforcement off again.
  ASSERT_EQ(configure("log-level /x info"), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_Create("x", 1, &logger), QX_LOG_RESULT_OK);
  EXPECT_EQ(levelOf(logger), QX_LOG_LEVEL_INFO);
  EXPECT_EQ(QX_LOG_Logger_Free(logger), QX_LOG_RESULT_OK);

  ASSERT_EQ(configure("log-enforce-init on"), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Logger_Get("x", 1, &logger), QX_LOG_RESULT_NOT_INITIALIZED);
}

TEST(Lifecycle, FreeUnderEnforcementWithoutInitKeepsTheHandle) {
  QX_LOG_Logger* held = getOrCreate("held");
  ASSERT_EQ(configure("log-enforce-init true"), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Logger_Free(held), QX_LOG_RESULT_NOT_INITIALIZED);
  ASSERT_EQ(configure(""), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Logger_Free(held), QX_LOG_RESULT_OK);
  // Released once, so it had stayed registered with its one count.
  EXPECT_EQ(QX_LOG_Logger_Free(held), QX_LOG_RESULT_INVALID_ARGUMENT);
}

TEST(Lifecycle, AFailedInitialisationIsNotCountedAndKeepsEnforcement) {
  ASSERT_EQ(configure("log-enforce-init true"), QX_LOG_RESULT_OK);
  // The level loud is not known, so this configuration is rejected. Although it does not mention
  // enforcement, the earlier setting stays in force, as the refusal of GetOrCreate below shows.
  EXPECT_EQ(init("log-auto-config-file false\nlog-level /a loud"), QX_LOG_RESULT_INVALID_CONFIGURATION);
  EXPECT_FALSE(lastError().empty());
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_NOT_INITIALIZED);
  QX_LOG_Logger* logger = nullptr;
  EXPECT_EQ(QX_LOG_Logger_GetOrCreate("a", 1, &logger), QX_LOG_RESULT_NOT_INITIALIZED);
  // A line with an unknown option name is ignored.
  EXPECT_EQ(init("log-auto-config-file false\nlog-colour on"), QX_LOG_RESULT_OK);
}

}  // namespace
