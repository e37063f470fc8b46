/*
 * Loads the MD5 module and resolves MDStringFix from it, first dropping what an earlier load left;
 * if the routine is missing, the module is dropped again.
 */
#include "search/md5_loader.h"

namespace twinnow {

bool Md5Module::present(Platform& platform) { return platform.findModule(kMd5ModuleFileName).ok(); }

bool Md5Module::load(Platform& platform) { return loadFrom(platform); }

bool Md5Module::loadFrom(Platform& platform) const {
  fn_ = nullptr;
  module_.reset();
  if (!platform.loadModule(kMd5ModuleFileName, &module_).ok()) return false;
  fn_ = reinterpret_cast<MdStringFixFn>(module_->routine("MDStringFix"));
  if (fn_ == nullptr) module_.reset();
  return fn_ != nullptr;
}

}  // namespace twinnow
