#ifndef TWINNOW_FILES_LINK_TEXT_H_
#define TWINNOW_FILES_LINK_TEXT_H_

#include <string>

#include "files/path_rules.h"

namespace twinnow {

// The text of a symbolic link at `linkPath` that leads to `target`: `target` relative to the
// link's folder ("../b/x"), or `target` itself where the two lie below different heads (drives,
// network shares). Both are absolute paths in plain form with every link on the way resolved,
// as ".." in a link's text climbs from where the link really is. Names compare as the family's
// system compares them (case-blind on Windows).
std::u16string relativeLinkText(const PathRules& rules, const std::u16string& linkPath,
                                const std::u16string& target);

}  // namespace twinnow

#endif  // TWINNOW_FILES_LINK_TEXT_H_
