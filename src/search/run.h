#ifndef TWINNOW_SEARCH_RUN_H_
#define TWINNOW_SEARCH_RUN_H_

#include <cstdint>
#include <string>

#include "files/platform.h"
#include "search/search.h"
#include "util/str_list.h"
#include "util/toolkit.h"

namespace twinnow {

// Fills `target` from the list box's entries in order, after setting the shared growth step
// to the entry count. With bNormalize, "+" and "-" entries are skipped and every other entry
// is normalised (trimmed) and put into plain form. The target is not shrunk.
void listToStrList(FileSystem& fs, const ListBox& list, StrList& target, bool bNormalize = false);

// The search proper: fresh record tables, backup and restore privileges on, every root walked
// into collectFile, the grouping phase unless cancelled, privileges off on every path.
void findDuplicates(SearchContext& ctx, const StrList& aRoots, bool bFast);

// The Run command: busy, read the folder list, findDuplicates, idle again.
void runCommand(SearchContext& ctx);

// The end text of a run that a full result list stopped: how many lines the list holds and
// what became of the lines past it.
std::u16string fullListText(const SearchState& state);

// Enables (attribute 2) or disables (0) a privilege of the process's own token. False when the
// token cannot be opened, the name is unknown or the adjustment fails.
bool setPrivilege(Platform& platform, const std::string& name, std::uint32_t attribute);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_RUN_H_
