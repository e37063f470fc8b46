#ifndef TWINNOW_SEARCH_RECORD_HASH_H_
#define TWINNOW_SEARCH_RECORD_HASH_H_

#include <string>

#include "search/search.h"

namespace twinnow {

// The hash text of a record's file, whole or fast as the run asks. A file that takes a while
// to read is hashed on a worker thread while this one lets the window process its events every
// kEventIntervalSeconds, so that Cancel, repainting and resizing answer during one long read.
std::u16string hashRecord(SearchContext& ctx, const tFileRec& record, bool bFast);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_RECORD_HASH_H_
