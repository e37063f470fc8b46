#include "search/class_hashes.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <string>

#include "search/cache_use.h"
#include "search/content_classes.h"
#include "search/hash.h"
#include "util/utf8.h"

namespace twinnow {

bool giveClassHashes(SearchContext& ctx, WorkerPool& pool, std::int32_t g,
                     const std::vector<std::int32_t>& classOf, bool fast,
                     const std::function<void(std::int32_t)>& fail,
                     const std::function<bool()>& poll,
                     const std::vector<std::u16string>& readTexts, GroupCache* cache) {
  RecordTable& files = ctx.result.files;
  std::vector<std::int32_t> sizes;
  for (const std::int32_t c : classOf) {
    if (c == kUnreadable) continue;
    if (static_cast<std::size_t>(c) >= sizes.size()) sizes.resize(static_cast<std::size_t>(c) + 1);
    ++sizes[static_cast<std::size_t>(c)];
  }
  // The classes of two or more, in class order, each with its records in record order; most
  // classes hold one file, which needs no list of its own.
  std::vector<std::int32_t> slotOf(sizes.size(), -1);
  std::vector<std::size_t> classOfSlot;
  for (std::size_t c = 0; c < sizes.size(); ++c) {
    if (sizes[c] < 2) continue;
    slotOf[c] = static_cast<std::int32_t>(classOfSlot.size());
    classOfSlot.push_back(c);
  }
  std::vector<std::vector<std::int32_t>> members(classOfSlot.size());
  for (std::size_t i = 0; i < classOf.size(); ++i) {
    if (classOf[i] == kUnreadable) continue;
    const std::int32_t slot = slotOf[static_cast<std::size_t>(classOf[i])];
    if (slot >= 0)
      members[static_cast<std::size_t>(slot)].push_back(g + static_cast<std::int32_t>(i));
  }
  const std::size_t shared = members.size();
  const auto readText = [&](std::int32_t k) -> const std::u16string* {
    if (readTexts.empty()) return nullptr;
    const std::u16string& text = readTexts[static_cast<std::size_t>(k - g)];
    return text.empty() ? nullptr : &text;
  };

  std::vector<std::u16string> texts(shared);
  std::vector<bool> known(shared, false);
  if (shared == 1) {
    // One run: its text is never compared with another's.
    known.front() = true;
  } else if (shared >= 2) {
    // A class the comparison made a text for tries that file first, which then costs nothing.
    for (std::vector<std::int32_t>& member : members) {
      const auto made = std::find_if(member.begin(), member.end(),
                                     [&](std::int32_t k) { return readText(k) != nullptr; });
      if (made != member.end()) std::rotate(member.begin(), made, made + 1);
    }
    // Each round hashes the next untried file of every class still without a text.
    std::vector<std::size_t> tried(shared, 0);
    std::atomic<bool> stop{false};
    for (;;) {
      std::vector<std::size_t> round;
      for (std::size_t c = 0; c < shared; ++c) {
        if (!known[c] && tried[c] < members[c].size()) round.push_back(c);
      }
      if (round.empty()) break;
      std::vector<std::u16string> hashed(round.size());
      // Texts the cache holds, or the comparison made, are not hashed again; those the
      // comparison made are remembered as hashed ones are.
      std::vector<bool> remembered(round.size(), false);
      std::vector<bool> given(round.size(), false);
      // Whether a file hashed now was as listed once hashed: asked by the worker that hashed it.
      const bool remembering = remembersHashes(ctx);
      std::vector<char> steady(round.size(), 0);
      const std::uint32_t granularity = ctx.granularity;
      std::uint64_t bytes = 0;
      for (std::size_t i = 0; i < round.size(); ++i) {
        const std::int32_t k = members[round[i]][tried[round[i]]];
        if (const std::u16string* made = readText(k)) {
          hashed[i] = *made;
          given[i] = true;
          continue;
        }
        hashed[i] = cachedHashText(ctx, k, cache, g);
        remembered[i] = !hashed[i].empty();
        if (!remembered[i]) bytes += files[k].size;
      }
      pool.run(
          round.size(), bytes,
          [&](std::size_t i) {
            if (remembered[i] || given[i]) return;
            const std::size_t c = round[i];
            const FileRecord& record = files[members[c][tried[c]]];
            const std::uint64_t size = record.size;
            hashed[i] = fast
                            ? hashListedFileFast(ctx.fs, record.path.text(), size, kFastChunkLength,
                                                 granularity, ctx.md5, &stop, ctx.folders.get())
                            : hashListedFile(ctx.fs, record.path.text(), size, kFullViewLength,
                                             ctx.md5, &stop, ctx.folders.get());
            if (remembering) steady[i] = stillAsListed(ctx, members[c][tried[c]]) ? 1 : 0;
          },
          [&] {
            if (poll()) stop = true;
          });
      // A stopped hash reads as a failure: none of this round's texts is kept.
      if (stop) return false;
      for (std::size_t i = 0; i < round.size(); ++i) {
        const std::size_t c = round[i];
        const std::int32_t k = members[c][tried[c]++];
        // A text the comparison made went to the cache with its digests.
        if (steady[i] != 0) rememberHashText(ctx, k, hashed[i], cache, g);
        if (hashed[i] == kHashFailureText) {
          fail(k);
          members[c].erase(std::find(members[c].begin(), members[c].end(), k));
          --tried[c];
        } else {
          texts[c] = hashed[i];
          known[c] = true;
        }
      }
    }
    // Equal texts of different contents: a suffix no hash text has keeps them apart.
    std::set<std::u16string> used;
    for (std::size_t c = 0; c < shared; ++c) {
      if (!known[c]) continue;
      if (!used.insert(texts[c]).second) {
        texts[c] += u'#';
        texts[c] += u16(std::to_string(classOfSlot[c]));
        used.insert(texts[c]);
      }
    }
  }

  // A file no other equals sorts anywhere; its text only has to be its own.
  for (std::size_t i = 0; i < classOf.size(); ++i) {
    if (classOf[i] != kUnreadable && sizes[static_cast<std::size_t>(classOf[i])] == 1) {
      const std::int32_t k = g + static_cast<std::int32_t>(i);
      files[k].hash = HashText::alone(k);
    }
  }
  for (std::size_t c = 0; c < shared; ++c) {
    const bool run = known[c] && members[c].size() >= 2;
    const HashText text = run ? HashText(texts[c]) : HashText();
    for (const std::int32_t k : members[c]) files[k].hash = run ? text : HashText::alone(k);
  }
  return true;
}

}  // namespace twinnow
