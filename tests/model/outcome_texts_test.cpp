// Every way a file can be kept has words in both front ends: an outcome added to the wipe
// without them would leave a line reading "kept PATH: " or a count with no reason.

#include "model/outcome_texts.h"

#include <gtest/gtest.h>

#include "util/utf8.h"

namespace twinnow::testing {
namespace {

TEST(OutcomeTextsTest, EveryKeptOutcomeIsNamedByBothFrontEnds) {
  for (std::size_t i = 0; i < kWipeOutcomeCount; ++i) {
    const auto outcome = static_cast<WipeOutcome>(i);
    if (outcome == WipeOutcome::kDeleted) continue;
    SCOPED_TRACE(i);
    const WipeResult result(outcome, Status::failure(kErrorAccessDenied));
    for (const SetAct act :
         {SetAct::kDelete, SetAct::kTrash, SetAct::kHardlink, SetAct::kReflink}) {
      EXPECT_FALSE(keptReason(result, act, systemPlatform()).empty());
    }
    KeptFiles kept;
    kept.add(result, u"refused");
    const std::u16string message =
        kept.message([](std::u16string_view text) { return std::u16string(text); });
    if (outcome == WipeOutcome::kStopped) {
      EXPECT_EQ(message, u"");  // a cancel is no failed check
    } else {
      EXPECT_FALSE(message.ends_with(u": ")) << utf16ToUtf8(message);
      EXPECT_NE(message.find(u"\r1: "), std::u16string::npos) << utf16ToUtf8(message);
    }
  }
}

}  // namespace
}  // namespace twinnow::testing
