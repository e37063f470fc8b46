/*
 * Cuts the module's file name down to its folder and publishes that as CWD.
 */
#include "search/startup.h"

#include "files/path_normalize.h"
#include "util/path_helpers.h"

namespace twinnow {

std::u16string startUp(FileSystem& fs) {
  const std::u16string exe = fs.platform().moduleFileName();
  const std::size_t cut = fs.rules().lastSeparator(exe);
  // The cut keeps the separator: found at index 6, it gives 7 units.
  const std::u16string sAppPath =
      addSlash(cut == std::u16string::npos ? std::u16string() : exe.substr(0, cut + 1));

  fs.detectPlatform();
  setEnv(fs, u"CWD", cutSlash(sAppPath));
  return sAppPath;
}

}  // namespace twinnow
