#ifndef TWINNOW_TESTS_SUPPORT_CONTENT_DIGEST_H_
#define TWINNOW_TESTS_SUPPORT_CONTENT_DIGEST_H_

// A stand-in for the MD5 module on the fake platform: a digest of the content's bytes (FNV-1a,
// spelt as 32 hex digits), enough to tell a fixture's contents apart.

#include <cstdint>

#include "search/md5_loader.h"
#include "support/fake_platform.h"

namespace twinnow::testing {

inline void contentDigest(const void* data, std::uint32_t length, char* digest) {
  std::uint64_t hash = 14695981039346656037ull;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::uint32_t i = 0; i < length; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  for (int i = 0; i < 32; ++i) digest[i] = "0123456789abcdef"[(hash >> (4 * (i % 16))) & 15];
}

// Makes `platform` a scanner's installation whose MD5 module hashes with contentDigest.
inline void addDigestModule(FakePlatform& platform) {
  platform.setModuleFileName(u"C:\\twinnow\\twinnow-scan.exe");
  platform.addModule(kMd5ModuleFileName,
                     {{"MDStringFix", reinterpret_cast<void*>(&contentDigest)}});
}

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_SUPPORT_CONTENT_DIGEST_H_
