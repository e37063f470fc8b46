#ifndef TWINNOW_SEARCH_MD5_LOADER_H_
#define TWINNOW_SEARCH_MD5_LOADER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "files/platform.h"

namespace twinnow {

// The MD5 module's file name on this platform, as the start-up message names it.
#ifdef _WIN32
inline constexpr const char* kMd5ModuleFileName = "aamd532.dll";
#else
inline constexpr const char* kMd5ModuleFileName = "libaamd532.so";
#endif

// MDStringFix(data, length, digest): writes the MD5 of the bytes as 32 hexadecimal digits
// into the 32-character digest buffer.
using MdStringFixFn = void (*)(const void* data, std::uint32_t length, char* digest);

// The loader of the aamd532 module (built from src/md5): the start-up check, and the loaded
// module's MDStringFix.
class Md5Module {
 public:
  Md5Module() = default;
  Md5Module(const Md5Module&) = delete;
  Md5Module& operator=(const Md5Module&) = delete;

  // The start-up check: the module can be found (program's folder first) and mapped as data.
  static bool present(Platform& platform);
  // Loads the module and finds MDStringFix; false when either fails.
  bool load(Platform& platform);
  bool loaded() const { return fn_ != nullptr; }
  // Only valid when loaded().
  void mdStringFix(const void* data, std::uint32_t length, char* digest) const {
    fn_(data, length, digest);
  }
  // For tests: use this routine instead of a loaded module.
  void useRoutine(MdStringFixFn fn) { fn_ = fn; }

 private:
  std::unique_ptr<LoadedModule> module_;
  MdStringFixFn fn_ = nullptr;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_MD5_LOADER_H_
