#include "search/hash_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace twinnow {
namespace {

// Numbered texts stand in for their spelling: equality and order must be the spelling's, also
// against shared texts that spell the same or sort between them.
TEST(HashTextTest, ComparesAndOrdersAsItsText) {
  const std::vector<HashText> texts = {
      HashText(),
      HashText::alone(12),
      HashText::alone(3),
      HashText::alone(0),
      HashText::alone(-7),
      HashText::alone(2147483647),
      HashText::alone(30),  // as "3" filled with a zero
      HashText::alone(300),
      HashText::alone(299),
      HashText::alone(1000000000),
      HashText::alone(99999999),
      HashText::failure(4),
      HashText::failure(5),
      HashText::failure(45),
      HashText(u"alone.3"),  // spelt like a numbered one
      HashText(u"alone.30"),
      HashText(u"FILE NOT FOUND"),
      HashText(u"\x00FF\xFFFFzz"),
      HashText(std::u16string(u"a\0b", 3)),
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (std::size_t j = 0; j < texts.size(); ++j) {
      const std::u16string a = texts[i].text();
      const std::u16string b = texts[j].text();
      EXPECT_EQ(texts[i] == texts[j], a == b) << i << " vs " << j;
      EXPECT_EQ(texts[i] < texts[j], a < b) << i << " vs " << j;
      EXPECT_EQ(texts[i] > texts[j], a > b) << i << " vs " << j;
    }
  }
  EXPECT_EQ(HashText::alone(12).text(), u"alone.12");
  EXPECT_EQ(HashText::alone(-7).text(), u"alone.-7");
  EXPECT_EQ(HashText::failure(45).text(), u"FILE NOT FOUND.45");
  EXPECT_EQ(HashText::alone(2147483647).text(), u"alone.2147483647");
}

TEST(HashTextTest, KindsAndEmptiness) {
  EXPECT_TRUE(HashText().empty());
  EXPECT_TRUE(HashText(u"").empty());
  EXPECT_FALSE(HashText::alone(0).empty());
  EXPECT_TRUE(HashText::failure(9).isFailure());
  EXPECT_EQ(HashText::failure(9).failureIndex(), 9);
  EXPECT_FALSE(HashText::alone(9).isFailure());
  // Only what failure() made counts; a text spelt the same is a plain text.
  EXPECT_FALSE(HashText(u"FILE NOT FOUND.9").isFailure());
  EXPECT_EQ(HashText(u"FILE NOT FOUND.9"), HashText::failure(9));
}

// Copies share one text; each must live on when the others go, whatever the order.
TEST(HashTextTest, SharedTextOutlivesEveryCopyButTheLast) {
  std::vector<HashText> copies;
  {
    HashText original(std::u16string(40, u'q'));
    for (int i = 0; i < 5; ++i) copies.push_back(original);
    HashText moved(std::move(original));
    EXPECT_TRUE(original.empty());  // NOLINT: a moved-from text is empty
    copies.push_back(std::move(moved));
  }
  copies.erase(copies.begin() + 2);
  copies[0] = copies[1];
  copies[1] = HashText::alone(4);
  copies[3] = copies[3];  // onto itself
  std::swap(copies[2], copies[4]);
  for (std::size_t i = 0; i < copies.size(); ++i) {
    if (i == 1) continue;
    EXPECT_EQ(copies[i].text(), std::u16string(40, u'q')) << i;
  }
  copies.clear();
}

}  // namespace
}  // namespace twinnow
