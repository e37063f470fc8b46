/*
 * Replaces all attributes with normal, then deletes; Windows refuses to delete read-only files.
 */
#include "ui/wipe.h"

namespace twinnow {

namespace {
constexpr std::uint32_t kFileAttributeNormal = 128;
}  // namespace

void wipeFile(FileSystem& fs, const std::u16string& sFile) {
  fs.setFileAttr(sFile, kFileAttributeNormal);
  fs.deleteFile(sFile);
}

}  // namespace twinnow
