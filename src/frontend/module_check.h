#ifndef TWINNOW_FRONTEND_MODULE_CHECK_H_
#define TWINNOW_FRONTEND_MODULE_CHECK_H_

#include <string>

#include "files/platform.h"
#include "search/md5_loader.h"

namespace twinnow {

// The start-up check of the MD5 module: it can be found beside the program and it loads into
// `md5`; a module that is there but unusable is as good as missing.
bool md5ModuleReady(Md5Module& md5, Platform& platform);

// What start-up tells the user when the check fails.
std::u16string missingModuleMessage();

}  // namespace twinnow

#endif  // TWINNOW_FRONTEND_MODULE_CHECK_H_
