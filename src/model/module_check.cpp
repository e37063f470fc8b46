/*
 * Reports at start-up whether the MD5 module is present and words the message for when it is not,
 * leaving loading until needed.
 */
#include "model/module_check.h"

#include "util/utf8.h"

namespace twinnow {

bool md5ModuleReady(Md5Module& md5, Platform& platform) {
  if (!Md5Module::present(platform)) return false;
  md5.loadWhenNeeded(platform);
  return true;
}

std::u16string missingModuleMessage() {
  return u"I'm missing the file '" + u16(kMd5ModuleFileName) +
         u"' - Please copy it into my folder. I can't work without it - Thanks!";
}

}  // namespace twinnow
