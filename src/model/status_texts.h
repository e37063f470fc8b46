#ifndef TWINNOW_MODEL_STATUS_TEXTS_H_
#define TWINNOW_MODEL_STATUS_TEXTS_H_

#include <string>

#include "search/observer.h"

namespace twinnow {

// The status text of a stage: "sort by size...", or a head, the number, optionally "/" and the
// total, and ")...": "listing files (12)...", "hashing (3/99)...". The run reports one for
// nearly every file and the status line lets through one in 1.5 seconds, so front ends call
// this only for the ones they show.
std::u16string statusText(const Progress& where);

}  // namespace twinnow

#endif  // TWINNOW_MODEL_STATUS_TEXTS_H_
