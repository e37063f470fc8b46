#include "search/group_files.h"

#include <algorithm>
#include <tuple>

#include "search/hash.h"

namespace twinnow {

GroupFiles::GroupFiles(SearchContext& ctx, std::int32_t g, std::int32_t e, bool apart)
    : files_(ctx.result.files), g_(g) {
  const auto count = static_cast<std::size_t>(e - g + 1);
  if (apart) {
    first_.resize(count);
    for (std::size_t i = 0; i < count; ++i) first_[i] = i;
    return;
  }
  // The records by identity, those of one file side by side in record order.
  std::vector<std::size_t> order;
  order.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (files_[static_cast<std::size_t>(g) + i].id.known) order.push_back(i);
  }
  const auto idOf = [&](std::size_t i) -> const FileIdentity& {
    return files_[static_cast<std::size_t>(g) + i].id;
  };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::tie(idOf(a).volume, idOf(a).file, a) < std::tie(idOf(b).volume, idOf(b).file, b);
  });
  // Per record, the first record of its file (itself for most).
  std::vector<std::size_t> firstOf(count);
  for (std::size_t i = 0; i < count; ++i) firstOf[i] = i;
  bool shared = false;
  for (std::size_t k = 1; k < order.size(); ++k) {
    if (idOf(order[k]) == idOf(order[k - 1])) {
      firstOf[order[k]] = firstOf[order[k - 1]];
      shared = true;
    }
  }

  std::vector<std::uint32_t> names;
  if (shared) {
    fileOf_.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
      if (firstOf[i] == i) {
        fileOf_[i] = first_.size();
        first_.push_back(i);
        names.push_back(1);
      } else {
        fileOf_[i] = fileOf_[firstOf[i]];
        ++names[fileOf_[i]];
      }
    }
    extras_.names = names;
    plain_ = false;
  } else {
    first_.resize(count);
    for (std::size_t i = 0; i < count; ++i) first_[i] = i;
  }

  // A file of several names is one run of the group's lines whatever it is compared with, so
  // where the group may hold two runs, whose order its hash text decides, the text is made from
  // the read that compares it rather than by opening it again. Only for files one read takes in
  // whole, where the text is that of these bytes.
  const std::uint64_t size = files_[static_cast<std::size_t>(g)].size;
  if (shared && first_.size() >= 2 && count >= 4 && size <= kWholeReadLimit) {
    extras_.wantText.assign(first_.size(), false);
    for (std::size_t i = 0; i < first_.size(); ++i) extras_.wantText[i] = names[i] >= 2;
    Platform& platform = ctx.fs.platform();
    const Md5Module& md5 = ctx.md5;
    extras_.textOf = [&platform, &md5](const char* bytes, std::size_t length) {
      return hashBytes(platform, bytes, length, md5);
    };
  }
}

std::u16string GroupFiles::pathOf(std::size_t i) const {
  return files_[static_cast<std::size_t>(g_) + first_[i]].path.text();
}

std::vector<KnownStages>* GroupFiles::knownOf(GroupCache& cache) {
  if (plain_) return cache.forComparer();
  if (cache.known.empty()) return nullptr;
  known_.clear();
  known_.reserve(first_.size());
  for (const std::size_t i : first_) known_.push_back(std::move(cache.known[i]));
  return &known_;
}

void GroupFiles::giveBack(GroupCache& cache) {
  if (plain_ || cache.known.empty()) return;
  for (std::size_t i = 0; i < cache.known.size(); ++i) {
    if (first_[fileOf_[i]] == i) {
      cache.known[i] = std::move(known_[fileOf_[i]]);
    } else {
      cache.known[i].keyed = false;
    }
  }
  known_.clear();
}

bool GroupFiles::sharedFileFailed(const ContentClasses& found) const {
  if (plain_ || found.cancelled) return false;
  for (std::size_t i = 0; i < first_.size(); ++i) {
    if (extras_.names[i] >= 2 && found.classOf[i] == kUnreadable) return true;
  }
  return false;
}

ContentClasses GroupFiles::ofRecords(ContentClasses found) const {
  if (plain_ || found.cancelled) return found;
  ContentClasses records;
  records.classOf.resize(fileOf_.size());
  for (std::size_t i = 0; i < fileOf_.size(); ++i) records.classOf[i] = found.classOf[fileOf_[i]];
  if (!found.texts.empty()) {
    records.texts.resize(fileOf_.size());
    for (std::size_t i = 0; i < fileOf_.size(); ++i) records.texts[i] = found.texts[fileOf_[i]];
  }
  return records;
}

}  // namespace twinnow
