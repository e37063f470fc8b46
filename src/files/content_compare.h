#ifndef TWINNOW_FILES_CONTENT_COMPARE_H_
#define TWINNOW_FILES_CONTENT_COMPARE_H_

#include <cstddef>
#include <functional>

#include "files/platform.h"

namespace twinnow {

enum class ContentMatch { kSame, kDifferent, kUnreadable, kStopped };

// Compares two open files byte for byte from where each stands to its end, in chunks of
// `chunkBytes`, so that the memory it takes stays bounded whatever the files' size.
// `betweenChunks` runs after each chunk (it may let the window process its events) and returns
// false to stop the comparison.
ContentMatch compareContent(ReadableFile& first, ReadableFile& second,
                            const std::function<bool()>& betweenChunks,
                            std::size_t chunkBytes = std::size_t{1} << 20);

}  // namespace twinnow

#endif  // TWINNOW_FILES_CONTENT_COMPARE_H_
