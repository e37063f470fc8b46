/*
 * Sorts list entries by their first character into the include, exclude and root lists of a
 * request, adding to what it holds.
 */
#include "model/folder_entries.h"

#include "files/path_normalize.h"

namespace twinnow {

void addFolderEntries(FileSystem& fs, std::span<const std::u16string> entries,
                      SearchRequest& request) {
  for (const std::u16string& entry : entries) {
    if (entry.starts_with(u'+')) {
      request.include.push_back(entry.substr(1));
    } else if (entry.starts_with(u'-')) {
      request.exclude.push_back(entry.substr(1));
    } else {
      request.roots.push_back(fs.rules().plainForm(normalizePath(fs, entry, true)));
    }
  }
  // Tested after the loop, as a "+" entry may come last.
  if (request.include.empty()) request.include.push_back(u"*");
}

}  // namespace twinnow
