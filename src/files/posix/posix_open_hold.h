#ifndef TWINNOW_FILES_POSIX_POSIX_OPEN_HOLD_H_
#define TWINNOW_FILES_POSIX_POSIX_OPEN_HOLD_H_

#include <memory>
#include <string>

#include "files/platform.h"

namespace twinnow::posix {

// Whether a hold folder failed for want of room (space, inodes, quota, the folder's link count)
// rather than for anything that would refuse the delete as well.
bool noRoomForHold(int error);

// Holds the file `name` in the open folder `folder` (which it takes over, closing it also on
// failure) without allocating anything: for where no hold folder can be made. The file stays
// where it is, open, and is answered for through that descriptor. A delete checks right before
// it unlinks that the name still leads to the open file (else kErrorFileInvalid, nothing
// deleted); what the name leads to between that check and the unlink is what such a hold
// cannot keep. A link or a move into the trash, which need room, fail with `noRoom`, the
// failure that kept the hold folder from being made, nothing changed.
Status holdOpenFile(int folder, const std::string& name, const Status& noRoom,
                    std::unique_ptr<HeldFile>* held);

}  // namespace twinnow::posix

#endif  // TWINNOW_FILES_POSIX_POSIX_OPEN_HOLD_H_
