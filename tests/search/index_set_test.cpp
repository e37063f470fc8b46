#include "search/index_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace twinnow {
namespace {

// Keys stand in a table, as records do; the hash is chosen per test.
struct Keys {
  std::vector<std::string> keys;
  std::uint64_t (*hash)(const std::string&);
  IndexSet set;

  void add(const std::string& key) {
    keys.push_back(key);
    const auto index = static_cast<std::int32_t>(keys.size() - 1);
    set.insert(index, hash(key), [&](std::int32_t i) { return hash(keys[i]); });
  }
  bool has(const std::string& key) const {
    return set.contains(hash(key), [&](std::int32_t i) { return keys[i] == key; });
  }
};

std::string key(int i) {
  std::string text = std::to_string(i);
  text.insert(text.begin(), 'k');
  return text;
}

std::uint64_t sameForAll(const std::string&) { return 0x1234; }
// Equal in the seven bits kept beside each index and in the slot, different above.
std::uint64_t sameLowBits(const std::string& key) { return std::hash<std::string>{}(key) << 40; }
std::uint64_t plain(const std::string& key) { return std::hash<std::string>{}(key); }

TEST(IndexSetTest, FindsEveryKeyThroughCollisionsAndGrowth) {
  for (auto hash : {sameForAll, sameLowBits, plain}) {
    Keys keys{{}, hash, {}};
    EXPECT_FALSE(keys.has("a"));  // empty, never grown
    const int count = hash == plain ? 5000 : 300;
    for (int i = 0; i < count; ++i) keys.add(key(i));
    EXPECT_EQ(keys.set.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) EXPECT_TRUE(keys.has(key(i))) << i;
    EXPECT_FALSE(keys.has(key(count)));
    EXPECT_FALSE(keys.has(""));
  }
}

// Growing hashes the stored indexes again by index: a set may hold any of a table's indexes,
// added in any order, and must keep exactly those.
TEST(IndexSetTest, KeepsASubsetOfIndexesAddedOutOfOrderThroughGrowth) {
  constexpr int kTable = 3000;
  std::vector<std::string> table;
  for (int i = 0; i < kTable; ++i) table.push_back(key(i));
  IndexSet set;
  std::vector<bool> added(kTable, false);
  for (int i = 0; i < kTable; ++i) {
    const int index = (i * 7919) % kTable;
    if (index % 3 == 0) continue;
    set.insert(index, plain(table[index]), [&](std::int32_t k) { return plain(table[k]); });
    added[index] = true;
  }
  for (int index = 0; index < kTable; ++index) {
    const bool found =
        set.contains(plain(table[index]), [&](std::int32_t k) { return table[k] == table[index]; });
    EXPECT_EQ(found, added[index]) << index;
  }
  EXPECT_EQ(set.size(), static_cast<std::size_t>(kTable - kTable / 3));
}

TEST(IndexSetTest, AnIndexIsStoredOnceAndClearForgetsAll) {
  Keys keys{{"x", "y"}, plain, {}};
  for (int round = 0; round < 3; ++round) {
    keys.set.insert(0, plain("x"), [&](std::int32_t i) { return plain(keys.keys[i]); });
  }
  EXPECT_EQ(keys.set.size(), 1u);
  EXPECT_TRUE(keys.has("x"));
  EXPECT_FALSE(keys.has("y"));

  keys.set.clear();
  EXPECT_EQ(keys.set.size(), 0u);
  EXPECT_FALSE(keys.has("x"));
  keys.add("z");  // usable again after a clear
  EXPECT_TRUE(keys.has("z"));
  EXPECT_FALSE(keys.has("x"));
}

}  // namespace
}  // namespace twinnow
