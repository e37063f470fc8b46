#ifndef TWINNOW_SEARCH_SEARCH_STATE_H_
#define TWINNOW_SEARCH_SEARCH_STATE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "files/platform.h"
#include "search/hash_text.h"
#include "search/record_table.h"
#include "util/str_list.h"

namespace twinnow {

// One candidate file. Size as two unsigned halves, low first, compared as one 64-bit number.
// The last write time and identity are the walk's, kept so that a wipe can tell whether the
// file is still the one that was listed.
struct tFileRec {
  std::uint32_t lSizeLow = 0;
  std::uint32_t lSizeHigh = 0;
  std::u16string sPath;  // long-path form
  HashText sHash;
  std::uint64_t ftLastWrite = 0;
  FileIdentity id;
};

// aFiles and aZeroFiles: indexed like a vector, grown by blocks that never move.
using RecordTable = BlockTable<tFileRec>;

// What a run's walk passed over, counted for the end of its status text.
struct PassedOver {
  std::int32_t linksNotFollowed = 0;
  std::int32_t foldersNotListed = 0;
  std::int32_t pathsTooLong = 0;
  // Plain form: the first few folders not listed (the count says how many there were), and
  // every folder entry that was not there to walk.
  std::vector<std::u16string> notListedNames;
  std::vector<std::u16string> missingFolders;
};

// The process-wide values of a search, gathered in one object. The record tables stay filled
// after a run: result lines index them until the next run recreates them.
struct SearchState {
  RecordTable aFiles;
  std::int32_t nFiles = -1;
  RecordTable aZeroFiles;
  std::int32_t nZeroFiles = -1;
  std::int32_t lGrowStep = 8192;

  StrList aInclude;
  StrList aExclude;

  bool bCancel = false;
  bool bReportZero = false;
  // Live log, long-path form; empty when none.
  std::u16string sLogPath;
  // Allocation granularity, read once at start-up.
  std::uint32_t lGranularity = 65536;
  // Lines the result list holds at most: the list's own limit, unless a front end or a test
  // sets another.
  std::int32_t lListCap = 32767;
  // Set when a line found the list full; the lines past it went to the log only.
  bool listFull = false;
  std::int32_t linesPastFullList = 0;

  PassedOver passedOver;
  // The text the last run left in the entry field in place of the user's (empty when it left
  // the user's): like "Cancel!", the next Run does not take it for the user's text.
  std::u16string runReport;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_SEARCH_STATE_H_
