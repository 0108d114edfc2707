// Windows: the version resource of QuorvixLog.dll and quorvixlog-check.exe,
// read back through the Windows API as Explorer and installers read it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include <QuorvixLog.h>

namespace {

// The file beside this test executable, as the build puts all of them.
std::wstring besideThisProgram(const std::wstring& name) {
  // GetModuleFileNameW returns the length without the terminator, so the string below is built
  // from exactly that many characters.
  std::vector<wchar_t> path(MAX_PATH * 4);
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::wstring self(path.data(), length);
  // The separator is kept by the + 1. With no separator npos + 1 wraps to 0, which leaves the name
  // alone, relative to the current folder.
  return self.substr(0, self.find_last_of(L"\\/") + 1) + name;
}

// Four lowercase digits with leading zeros kept, highest nibble first: 0x04B0 gives "04b0".
std::wstring hex4(WORD value) {
  const wchar_t* digits = L"0123456789abcdef";
  std::wstring text;
  for (int shift = 12; shift >= 0; shift -= 4) text += digits[(value >> shift) & 0xF];
  return text;
}

// Owns the raw version block of one file. Empty data stands for every failure to load it, and the
// pointer from fixed() points into data, so it is valid only while this object lives.
struct VersionInfo {
  std::vector<unsigned char> data;

  explicit VersionInfo(const std::wstring& file) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) return;
    data.resize(size);
    // A failed read leaves a sized buffer without valid content; clearing it lets the data.empty()
    // checks below cover this case too.
    if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) data.clear();
  }

  const VS_FIXEDFILEINFO* fixed() {
    void* value = nullptr;
    UINT length = 0;
    // For the root block the length is in bytes, so it can be compared with the size of the
    // structure.
    if (data.empty() || !VerQueryValueW(data.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
      return nullptr;
    return static_cast<const VS_FIXEDFILEINFO*>(value);
  }

  // A value of the block that the Translation entry names.
  std::string text(const std::wstring& name) {
    // The Translation value is an array of such pairs; only the first is used, so the strings are
    // looked up in one language block.
    struct Translation {
      WORD language;
      WORD codePage;
    };
    void* value = nullptr;
    UINT length = 0;
    if (data.empty() || !VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
        length < sizeof(Translation))
      return "<no translation>";
    const auto* translation = static_cast<const Translation*>(value);
    // Language 0x0409 with code page 0x04B0 gives \StringFileInfo\040904b0\, to which the value's
    // name is added.
    std::wstring block = L"\\StringFileInfo\\" + hex4(translation->language) + hex4(translation->codePage) + L"\\";
    if (!VerQueryValueW(data.data(), (block + name).c_str(), &value, &length) || length == 0)
      return "<missing>";
    std::wstring wide(static_cast<const wchar_t*>(value));
    return std::string(wide.begin(), wide.end());  // ASCII values only
  }
};

// Puts the two halves in one number, so that a single comparison covers all four parts: 0x00010002
// and 0x00030004 give 0x0001000200030004. The upper half is widened first, because shifting a
// 32-bit value by 32 is undefined.
std::uint64_t packed(std::uint32_t mostSignificant, std::uint32_t leastSignificant) {
  return (std::uint64_t{mostSignificant} << 32) | leastSignificant;
}

// Same layout as packed(): 16 bits for each part, major highest. A part above 65535 would run into
// its neighbour.
constexpr std::uint64_t kExpectedFileVersion =
    (std::uint64_t{QX_EXPECTED_MAJOR} << 48) | (std::uint64_t{QX_EXPECTED_MINOR} << 32) |
    (std::uint64_t{QX_EXPECTED_PATCH} << 16) | QX_EXPECTED_BUILD;

TEST(VersionResource, TheDllCarriesTheInterfaceVersionAndBuild) {
  VersionInfo info(besideThisProgram(L"QuorvixLog.dll"));
  const VS_FIXEDFILEINFO* fixed = info.fixed();
  ASSERT_NE(fixed, nullptr) << "QuorvixLog.dll has no version resource";
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(packed(fixed->dwFileVersionMS, fixed->dwFileVersionLS), kExpectedFileVersion);
  EXPECT_EQ(packed(fixed->dwProductVersionMS, fixed->dwProductVersionLS), kExpectedFileVersion);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
  // Only bits set in the mask are meaningful; none of those may be set, so a debug or prerelease
  // mark fails here.
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);

  EXPECT_EQ(info.text(L"ProductName"), "QuorvixLog");
  EXPECT_EQ(info.text(L"FileVersion"), QX_EXPECTED_FILE_VERSION);
  EXPECT_EQ(info.text(L"ProductVersion"), QX_EXPECTED_PRODUCT_VERSION);
  EXPECT_EQ(info.text(L"OriginalFilename"), "QuorvixLog.dll");
  EXPECT_EQ(info.text(L"InternalName"), "QuorvixLog");
  EXPECT_NE(info.text(L"FileDescription").find("logging library"), std::string::npos);
}

// The resource and the interface the DLL reports at run time must agree:
// both come from the project version.
TEST(VersionResource, MatchesTheVersionTheLoadedDllReports) {
  std::uint32_t major = 0, minor = 0, patch = 0;
  ASSERT_EQ(QX_LOG_Version(&major, &minor, &patch), QX_LOG_RESULT_OK);
  // Finds the module only if it is already loaded and adds no reference, so there is nothing to
  // free.
  HMODULE module = GetModuleHandleW(L"QuorvixLog.dll");
  ASSERT_NE(module, nullptr);
  std::vector<wchar_t> path(MAX_PATH * 4);
  // The path comes from the loaded module, not from this program's folder, so the resource read is
  // that of the DLL in use.
  DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
  VersionInfo info(std::wstring(path.data(), length));
  const VS_FIXEDFILEINFO* fixed = info.fixed();
  ASSERT_NE(fixed, nullptr);
  // Each DWORD holds two parts: 0x00010002 is major 1, minor 2.
  EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), major);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), minor);
  EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), patch);
  // Three parts only; the build number is not in this string.
  EXPECT_EQ(info.text(L"ProductVersion"),
            std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch));
}

#ifdef QX_EXPECTED_TOOL
TEST(VersionResource, TheCheckerCarriesItsOwn) {
  VersionInfo info(besideThisProgram(L"quorvixlog-check.exe"));
  const VS_FIXEDFILEINFO* fixed = info.fixed();
  ASSERT_NE(fixed, nullptr) << "quorvixlog-check.exe has no version resource";
  EXPECT_EQ(packed(fixed->dwFileVersionMS, fixed->dwFileVersionLS), kExpectedFileVersion);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(info.text(L"ProductName"), "QuorvixLog");
  EXPECT_EQ(info.text(L"FileVersion"), QX_EXPECTED_FILE_VERSION);
  EXPECT_EQ(info.text(L"OriginalFilename"), "quorvixlog-check.exe");
}
#endif

}  // namespace
