#ifndef TWINNOW_MODEL_MODULE_CHECK_H_
#define TWINNOW_MODEL_MODULE_CHECK_H_

#include <string>

#include "files/platform.h"
#include "search/md5_loader.h"

namespace twinnow {

// The start-up check of the MD5 module: it can be found beside the program. It is loaded into
// `md5` when a run first needs an MD5; one that is there but does not load then fails every
// MD5, so its files are listed as unreadable rather than compared.
bool md5ModuleReady(Md5Module& md5, Platform& platform);

// What start-up tells the user when the check fails.
std::u16string missingModuleMessage();

}  // namespace twinnow

#endif  // TWINNOW_MODEL_MODULE_CHECK_H_
