#ifndef TWINNOW_SEARCH_GROUP_FILES_H_
#define TWINNOW_SEARCH_GROUP_FILES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "search/cache_use.h"
#include "search/content_classes.h"
#include "search/search.h"

namespace twinnow {

// The records of one size group as the files they name: records of one file identity (hard
// links) are one file, read and compared once, and each of its records gets the outcome, so
// that the lines are those of as many copies. Where the walk gives no identity (the Windows
// listings) every record is a file of its own.
class GroupFiles {
 public:
  // Records files[g..e], all of one size; `apart`: every record a file of its own.
  GroupFiles(SearchContext& ctx, std::int32_t g, std::int32_t e, bool apart = false);

  // How many distinct files the group holds.
  std::size_t count() const { return first_.size(); }
  // The path of distinct file `i`: its first record's.
  std::u16string pathOf(std::size_t i) const;
  // What the comparison is told of the distinct files, and asked to make; null where every
  // record is a file of its own and no text is wanted.
  const ClassifyExtras* extras() const { return plain_ ? nullptr : &extras_; }

  // What the cache knows of the records, moved to the distinct files (null without a cache), and
  // back to the first record of each after the comparison: one file is remembered once.
  std::vector<KnownStages>* knownOf(GroupCache& cache);
  void giveBack(GroupCache& cache);

  // Whether a file of several records could not be read: one of its names may fail alone.
  bool sharedFileFailed(const ContentClasses& found) const;

  // The classes and texts the comparison gave the distinct files, for every record.
  ContentClasses ofRecords(ContentClasses found) const;

 private:
  const RecordTable& files_;
  std::int32_t g_;
  // Per distinct file, in the order of their first records, that record's place in the group.
  std::vector<std::size_t> first_;
  // Per record, its distinct file; empty where every record is a file of its own.
  std::vector<std::size_t> fileOf_;
  ClassifyExtras extras_;
  bool plain_ = true;
  std::vector<KnownStages> known_;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_GROUP_FILES_H_
