#ifndef TWINNOW_TESTS_WINDOWS_FAMILY_FIXTURE_H_
#define TWINNOW_TESTS_WINDOWS_FAMILY_FIXTURE_H_

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "files/file_system.h"
#include "files/platform.h"
#include "files/win32/platform_win32.h"
#include "support/temp_dir.h"
#include "util/path_helpers.h"

namespace twinnow::testing {

// Runs a test once per platform family on the real backend: the NT family as the system
// reports it (platform id 2), and the 9x family forced (id 1), which the narrow routines serve.
class FamilyTest : public ::testing::TestWithParam<std::uint32_t> {
 protected:
  void SetUp() override {
    win32::overrideVersionPlatformId(GetParam());
    fs_.detectPlatform();
  }
  void TearDown() override { win32::overrideVersionPlatformId(0); }

  bool nt() const { return fs_.bIsNT(); }
  // The temporary folder as a plain path, without a trailing separator.
  std::u16string dir() const { return cutSlash(temp_.path().u16string()); }

  Platform& platform_ = systemPlatform();
  FileSystem fs_{platform_};
  TempDir temp_;
};

inline std::string familyName(const ::testing::TestParamInfo<std::uint32_t>& info) {
  return info.param == 2 ? "NT" : "Win9x";
}

#define TWINNOW_BOTH_FAMILIES(Suite) \
  INSTANTIATE_TEST_SUITE_P(Families, Suite, ::testing::Values(2u, 1u), familyName)

inline LPCWSTR wideText(const std::u16string& text) {
  return reinterpret_cast<LPCWSTR>(text.c_str());
}

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_WINDOWS_FAMILY_FIXTURE_H_
