#ifndef TWINNOW_FILES_WIPE_H_
#define TWINNOW_FILES_WIPE_H_

// Deleting a file the run listed, so that no change of the tree while it happens (a file
// swapped, moved, edited or deleted; a folder exchanged; the kept copy being the same file
// through a link or another mount) can make it delete the last copy of some content, or
// anything but the listed file. Every wipe holds the file first (Platform::holdFile), then
// checks what it holds and, for a duplicate, the copy that stays, opened afresh after the hold;
// only then deletes through the hold, moves it into the user's trash or, for a duplicate, makes
// it a link or a clone of the copy that stays. A file that fails a check is put back as it was.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "files/file_system.h"

namespace twinnow {

// What the run saw of a file.
struct ListedFile {
  std::u16string path;  // as the file-system layer takes it
  std::uint64_t size = 0;
  std::uint64_t lastWrite = 0;
  FileIdentity id;
};

// How a wipe ended: deleted (or trashed), or kept and why.
enum class WipeOutcome {
  kDeleted,      // gone from its place: deleted, or in the trash where `trashedAt` says
  kChanged,      // it is not the listed file any more (size, time, identity, kind), or gone
  kCopyGone,     // the copy that was to stay no longer exists
  kSameFile,     // the copy that stays is this very file under another name (link, mount)
  kCopyDiffers,  // the copy that stays changed since the run and differs now
  kFalseMatch,   // both as the run listed them, yet a full comparison finds them different
  kCopyChanged,  // the copy that stays changed while the two were compared
  kUnreadable,   // one of the two could not be read to compare them
  kNotEmpty,     // a zero-byte file that has content now
  kStopped,      // the comparison was stopped (cancelled)
  kNotDeleted,   // the system refused the delete (or the hold); `error` says why
  // Where a duplicate is to become a link or a clone of the copy that stays:
  kOtherFileSystem,  // the two are on different file systems; nothing changed
  // The system or file system cannot do this here (link, clone, trash); nothing changed.
  kNotSupported,
  // Where a duplicate is to become a hard link: the two differ in owner, group or permission
  // bits, which one file cannot keep both of; nothing changed.
  kOwnerDiffers,
};
// How many WipeOutcome values there are, for tables by outcome.
inline constexpr std::size_t kWipeOutcomeCount =
    static_cast<std::size_t>(WipeOutcome::kOwnerDiffers) + 1;

struct WipeResult {
  // Made as {outcome, error, leftAt}; a constructor rather than an aggregate, so that fields
  // added later need no place in such lists.
  WipeResult(WipeOutcome why = WipeOutcome::kDeleted, Status failure = {}, std::u16string left = {})
      : outcome(why), error(failure), leftAt(std::move(left)) {}

  WipeOutcome outcome;
  // For kNotDeleted and kNotSupported: the system's failure.
  Status error;
  // Where the file was left when it could not be put back under its name, which something
  // else took meanwhile; empty otherwise (the file is where it was found).
  std::u16string leftAt;
  // For a file moved into the trash: where it lies there; empty otherwise, and where the
  // system does not tell.
  std::u16string trashedAt;

  bool deleted() const { return outcome == WipeOutcome::kDeleted; }
};

// Deletes the duplicate `doomed` while `stays` remains: only if what is held is the listed file,
// and `stays` exists after the hold, is another file, has the same bytes compared in full, and
// did not change during the comparison. `betweenChunks` runs during the comparison and returns
// false to stop it.
WipeResult wipeDuplicate(FileSystem& fs, const ListedFile& doomed, const ListedFile& stays,
                         const std::function<bool()>& betweenChunks);
// Replaces the duplicate `doomed` by a hard link to `stays` under its own name, after the same
// checks as wipeDuplicate: kDeleted once the name leads to the very file that was compared. Only
// on one file system (kOtherFileSystem), where the system has hard links (kNotSupported; never
// on the 9x family); already one file (kSameFile) stays as it is. Whatever took the duplicate's
// name meanwhile is never replaced (kNotDeleted, the duplicate left aside in `leftAt`). Only
// where the two have one owner, group and permission bits (kOwnerDiffers; on the NT family the
// owner alone), as held and as opened for the comparison; kUnreadable where either's owner could
// not be read.
WipeResult linkDuplicate(FileSystem& fs, const ListedFile& doomed, const ListedFile& stays,
                         const std::function<bool()>& betweenChunks);
// Replaces the duplicate `doomed` by a symbolic link to `stays` under its own name, after the
// same checks as linkDuplicate, owners and permissions included (the name then gives access to
// the kept copy's content), but across file systems too: kDeleted once the name leads to the
// very file that was compared. The link names `stays` relative to the duplicate's folder, as
// both really lie (each link on their way resolved), or with `absolute` (or where there is no
// way from one to the other, as from one drive to another) by its path as listed. Where the
// system has no symbolic links, or this process may not make one, the duplicate stays
// (kNotSupported, or kNotDeleted with the system's reason).
WipeResult symlinkDuplicate(FileSystem& fs, const ListedFile& doomed, const ListedFile& stays,
                            bool absolute, const std::function<bool()>& betweenChunks);
// Makes the duplicate `doomed` share the blocks of `stays`, after the same checks as
// wipeDuplicate, keeping its name, content and modification time: kDeleted once its own copy of
// the blocks is gone. Only on one file system (kOtherFileSystem) that shares blocks
// (kNotSupported). Each file keeps its own owner and permissions, so they need not match.
WipeResult cloneDuplicate(FileSystem& fs, const ListedFile& doomed, const ListedFile& stays,
                          const std::function<bool()>& betweenChunks);
// Deletes a zero-byte file while it is still the listed file and still empty.
WipeResult wipeEmpty(FileSystem& fs, const ListedFile& zero);
// As wipeDuplicate and wipeEmpty, but the checked file goes into the user's trash rather than
// being deleted; kNotSupported, nothing changed, where no trash can take it.
WipeResult trashDuplicate(FileSystem& fs, const ListedFile& doomed, const ListedFile& stays,
                          const std::function<bool()>& betweenChunks);
WipeResult trashEmpty(FileSystem& fs, const ListedFile& zero);
// What a look at both files' status, changing nothing, says of acting on the duplicate `doomed`
// while `stays` remains: the checks an act makes before it holds the file (with
// `sameFileSystem` for a link or a clone, `sameOwnership` for a link), and besides, that `stays`
// is still as listed. kDeleted when none of them keeps the file; the act itself may still find a
// reason (its comparison).
WipeResult previewDuplicate(FileSystem& fs, const ListedFile& doomed, const ListedFile& stays,
                            bool sameFileSystem, bool sameOwnership = false);
// The same for a zero-byte file: kDeleted while it is still the listed file.
WipeResult previewEmpty(FileSystem& fs, const ListedFile& zero);
// Deletes a file with no copy to check against (the user confirmed this very file): only if
// what is held is the listed file object, whatever it holds now.
WipeResult wipeLast(FileSystem& fs, const ListedFile& file);

}  // namespace twinnow

#endif  // TWINNOW_FILES_WIPE_H_
