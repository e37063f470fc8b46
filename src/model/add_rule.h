#ifndef TWINNOW_MODEL_ADD_RULE_H_
#define TWINNOW_MODEL_ADD_RULE_H_

#include <functional>
#include <string>

#include "files/path_rules.h"

namespace twinnow {

// What the add command does with the entry field's text.
enum class AddOutcome {
  kNothing,  // the text is empty: nothing changes, not even the list's extent
  kPresent,  // an equal entry exists: the list and the entry field stay as they are
  kAppend,   // `entry` is appended and the entry field emptied
};

struct AddDecision {
  AddOutcome outcome = AddOutcome::kNothing;
  // The text as it is compared and stored.
  std::u16string entry;
};

// The add command's text rule. "+" and "-" patterns are always lower-cased; folder entries only
// where the family's rules do not keep their case. One trailing separator is cut (the rules'
// cutSeparator) unless the text begins with "-" or is a folder entry naming a root ("/", "\",
// "c:\", "\\?\c:\"), which the cut would turn into another folder. `listed` tells whether the
// folder list holds an entry equal to the text (compared exactly).
AddDecision decideAdd(const std::u16string& typed,
                      const std::function<bool(const std::u16string&)>& listed,
                      const PathRules& rules);

}  // namespace twinnow

#endif  // TWINNOW_MODEL_ADD_RULE_H_
