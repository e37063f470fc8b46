/*
 * Holds a library handle and the MDStringFix routine found in it; the handle is freed on a reload,
 * on a failed lookup and on destruction.
 */
#include "search/md5_module.h"

namespace twinnow {

namespace {
constexpr std::uint32_t kLoadAsDataFile = 2;
}  // namespace

Md5Module::~Md5Module() { release(); }

void Md5Module::release() {
  if (module_ != 0 && platform_ != nullptr) platform_->freeLibrary(module_);
  module_ = 0;
  fn_ = nullptr;
}

bool Md5Module::present(Platform& platform) {
  const Handle module = platform.loadLibraryExA(kMd5ModuleFileName, kLoadAsDataFile);
  if (module == 0) return false;
  platform.freeLibrary(module);
  return true;
}

bool Md5Module::load(Platform& platform) {
  // Must come before platform_ changes: the old handle is freed through the platform that loaded
  // it.
  release();
  platform_ = &platform;
  module_ = platform.loadLibraryExA(kMd5ModuleFileName, 0);
  if (module_ == 0) return false;
  void* routine = platform.getProcAddress(module_, "MDStringFix");
  if (routine == nullptr) {
    release();
    return false;
  }
  fn_ = reinterpret_cast<MdStringFixFn>(routine);
  return true;
}

}  // namespace twinnow
