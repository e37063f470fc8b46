#ifndef TWINNOW_SEARCH_MD5_LOADER_H_
#define TWINNOW_SEARCH_MD5_LOADER_H_

#include <cstdint>
#include <memory>
#include <mutex>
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
  // Loads the module from `platform` only when loaded() is first asked, so that a run that
  // never needs an MD5 (an empty folder, files of unique sizes) never pays for loading it and
  // its crypto library.
  void loadWhenNeeded(Platform& platform) { deferred_ = &platform; }
  // Whether MDStringFix can be called; the first call makes a deferred load. Any thread.
  bool loaded() const {
    if (deferred_ != nullptr) std::call_once(loadOnce_, [this] { loadFrom(*deferred_); });
    return fn_ != nullptr;
  }
  // Only valid when loaded().
  void mdStringFix(const void* data, std::uint32_t length, char* digest) const {
    fn_(data, length, digest);
  }
  // For tests: use this routine instead of a loaded module.
  void useRoutine(MdStringFixFn fn) { fn_ = fn; }

 private:
  // Loading changes no more than whether the routine is there: done in loaded() const.
  bool loadFrom(Platform& platform) const;

  mutable std::unique_ptr<LoadedModule> module_;
  mutable MdStringFixFn fn_ = nullptr;
  Platform* deferred_ = nullptr;
  mutable std::once_flag loadOnce_;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_MD5_LOADER_H_
