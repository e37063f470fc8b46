#include "files/wipe.h"

#include <memory>
#include <optional>
#include <utility>

#include "files/content_compare.h"
#include "files/link_text.h"

namespace twinnow {

namespace {

// The held file is the one the run listed: same kind, size, time and (where known) identity.
bool isListed(const FileStatus& now, const ListedFile& listed) {
  return now.regular && now.size == listed.size && now.lastWrite == listed.lastWrite &&
         (!listed.id.known || now.id == listed.id);
}

bool unchanged(const FileStatus& later, const FileStatus& earlier) {
  return later.regular == earlier.regular && later.size == earlier.size &&
         later.lastWrite == earlier.lastWrite && later.id == earlier.id;
}

// One file under two names: one identity, or (where a second mount gives the same file another
// device number, as an overlay or a bind through FUSE does) the same file number changed at the
// same instant, which no copy shares with its original.
bool sameFile(const FileStatus& a, const FileStatus& b) {
  if (!a.id.known || !b.id.known || a.id == b.id) return true;
  return a.id.file == b.id.file && a.changeTime != 0 && a.changeTime == b.changeTime;
}

WipeResult kept(WipeOutcome why) { return WipeResult{why, {}, {}}; }

// One file has one owner and one set of permissions: a link would give the duplicate's name the
// kept copy's, letting others read or change what they could not before. Nothing when the two
// agree, else why the duplicate stays.
std::optional<WipeOutcome> ownershipRefusal(const FileStatus& doomed, const FileStatus& stays) {
  if (!doomed.ownership.known || !stays.ownership.known) return WipeOutcome::kUnreadable;
  if (doomed.ownership != stays.ownership) return WipeOutcome::kOwnerDiffers;
  return std::nullopt;
}

// A file held for one wipe. Whatever way the wipe ends, a file it did not delete goes back as it
// was found, and the result says where it stayed if its name was taken meanwhile.
class Hold {
 public:
  // Nothing once the file is held; else why not: a file that is gone has changed since the
  // listing, anything else is the system refusing, which the user is told in its words.
  std::optional<WipeResult> take(FileSystem& fs, const std::u16string& path) {
    StatusOr<std::unique_ptr<HeldFile>> taken = fs.holdFile(path);
    const Status status = taken.status();
    if (status.ok()) {
      held_ = std::move(taken).value();
      return std::nullopt;
    }
    if (status.code() == kErrorFileNotFound || status.code() == kErrorPathNotFound) {
      return kept(WipeOutcome::kChanged);
    }
    return WipeResult{WipeOutcome::kNotDeleted, status, {}};
  }
  HeldFile* operator->() const { return held_.get(); }
  HeldFile& file() const { return *held_; }

  WipeResult keep(WipeOutcome why, Status error = {}) {
    WipeResult result{why, error, {}};
    held_->release(&result.leftAt);
    held_.reset();
    return result;
  }
  WipeResult remove() {
    const Status status = held_->remove();
    if (status.code() == kErrorFileInvalid) return keep(WipeOutcome::kChanged);
    if (!status.ok()) return keep(WipeOutcome::kNotDeleted, status);
    held_.reset();
    return kept(WipeOutcome::kDeleted);
  }
  // After an act that ended the hold itself: the held file is gone from where it was held.
  WipeResult ended() {
    held_.reset();
    return kept(WipeOutcome::kDeleted);
  }
  WipeResult trash() {
    std::u16string trashedAt;
    const Status status = held_->trash(&trashedAt);
    if (status.code() == kErrorNotSupported) return keep(WipeOutcome::kNotSupported, status);
    if (status.code() == kErrorFileInvalid) return keep(WipeOutcome::kChanged);
    if (!status.ok()) return keep(WipeOutcome::kNotDeleted, status);
    held_.reset();
    WipeResult result = kept(WipeOutcome::kDeleted);
    result.trashedAt = std::move(trashedAt);
    return result;
  }

 private:
  std::unique_ptr<HeldFile> held_;
};

// How a zero-byte file's wipe ends once every check has passed: the held file deleted or
// trashed.
using Finish = WipeResult (Hold::*)();

// A first look at both files, before anything moves, so that the common cases keep their own
// reasons; the checks that count come after the hold. Nothing when it finds no reason to keep
// the duplicate. `keptNow`, when given, receives the kept copy's status.
std::optional<WipeResult> firstLook(FileSystem& fs, const ListedFile& doomed,
                                    const ListedFile& stays, bool sameFileSystem,
                                    bool sameOwnership, FileStatus* keptNow) {
  const StatusOr<FileStatus> doomedNow = fs.fileStatus(doomed.path);
  if (!doomedNow.ok() || !isListed(*doomedNow, doomed)) return kept(WipeOutcome::kChanged);
  const FileStatus& before = *doomedNow;
  const StatusOr<FileStatus> staysNow = fs.fileStatus(stays.path);
  if (!staysNow.ok() || !staysNow->regular) return kept(WipeOutcome::kCopyGone);
  const FileStatus& keptBefore = *staysNow;
  // Without identities the two cannot be told apart, and deleting one might delete both.
  if (sameFile(before, keptBefore)) return kept(WipeOutcome::kSameFile);
  if (sameFileSystem && before.id.volume != keptBefore.id.volume) {
    return kept(WipeOutcome::kOtherFileSystem);
  }
  if (keptBefore.size != doomed.size) return kept(WipeOutcome::kCopyDiffers);
  if (sameOwnership) {
    if (const std::optional<WipeOutcome> refused = ownershipRefusal(before, keptBefore)) {
      return kept(*refused);
    }
  }
  if (keptNow != nullptr) *keptNow = keptBefore;
  return std::nullopt;
}

// What is done to a duplicate once every check has passed, on the held file, with the statuses
// the two were verified with; the file is released when it is not done.
using DuplicateAct = std::function<WipeResult(Hold& hold, const FileStatus& heldVerified,
                                              const FileStatus& keptVerified)>;

// Holds the duplicate `doomed`, checks it and the copy that stays as a wipe must, and then acts.
// `sameFileSystem`, `sameOwnership`: the act needs both on one file system, or of one owner and
// permissions, which a first look already tells (the act checks the owners again as verified).
WipeResult actOnDuplicate(FileSystem& fs, const ListedFile& doomed, const ListedFile& stays,
                          const std::function<bool()>& betweenChunks, bool sameFileSystem,
                          bool sameOwnership, const DuplicateAct& act) {
  if (std::optional<WipeResult> refused =
          firstLook(fs, doomed, stays, sameFileSystem, sameOwnership, nullptr)) {
    return *refused;
  }

  Hold hold;
  if (const std::optional<WipeResult> refused = hold.take(fs, doomed.path)) return *refused;
  FileStatus held;
  if (!hold->status(&held).ok() || !isListed(held, doomed)) return hold.keep(WipeOutcome::kChanged);

  // The copy that stays, judged afresh now that nothing can swap the duplicate. Where the hold
  // moved the duplicate away, a copy that went with it was the duplicate itself, seen through
  // another mount or link.
  const StatusOr<FileStatus> staysHeld = fs.fileStatus(stays.path);
  if (!staysHeld.ok()) return hold.keep(WipeOutcome::kSameFile);
  const FileStatus& keptNow = *staysHeld;
  if (!keptNow.regular) return hold.keep(WipeOutcome::kCopyGone);
  if (sameFile(keptNow, held)) return hold.keep(WipeOutcome::kSameFile);
  StatusOr<std::unique_ptr<ReadableFile>> comparing = fs.openForComparing(stays.path);
  const Status opened = comparing.status();
  const std::unique_ptr<ReadableFile> keptFile = std::move(comparing).value();
  if (opened.code() == kErrorFileNotFound || opened.code() == kErrorPathNotFound) {
    return hold.keep(WipeOutcome::kSameFile);
  }
  FileStatus keptOpened;
  if (!opened.ok() || !keptFile->status(&keptOpened).ok()) {
    return hold.keep(WipeOutcome::kUnreadable);
  }
  if (!unchanged(keptOpened, keptNow)) return hold.keep(WipeOutcome::kCopyChanged);
  if (keptOpened.size != held.size) return hold.keep(WipeOutcome::kCopyDiffers);
  {
    std::unique_ptr<ReadableFile> heldFile;
    if (!hold->openForReading(&heldFile).ok()) return hold.keep(WipeOutcome::kUnreadable);
    switch (compareContent(*keptFile, *heldFile, betweenChunks)) {
      case ContentMatch::kSame:
        break;
      case ContentMatch::kDifferent: {
        // Changed while being read, or unchanged since the run and matched only by their
        // hashes (a fast run's ranges), or changed since the run.
        FileStatus keptNowOpen;
        if (!keptFile->status(&keptNowOpen).ok() || !unchanged(keptNowOpen, keptOpened)) {
          return hold.keep(WipeOutcome::kCopyChanged);
        }
        return hold.keep(isListed(keptOpened, stays) ? WipeOutcome::kFalseMatch
                                                     : WipeOutcome::kCopyDiffers);
      }
      case ContentMatch::kUnreadable:
        return hold.keep(WipeOutcome::kUnreadable);
      case ContentMatch::kStopped:
        return hold.keep(WipeOutcome::kStopped);
    }
  }
  // The comparison takes time: both must still be as they were when it began, and the copy's
  // path must still lead to the file compared. The copy stays open until the delete, which on
  // Windows keeps others from writing or deleting it until then.
  FileStatus keptAfter;
  if (!keptFile->status(&keptAfter).ok() || !unchanged(keptAfter, keptOpened)) {
    return hold.keep(WipeOutcome::kCopyChanged);
  }
  const StatusOr<FileStatus> staysAfter = fs.fileStatus(stays.path);
  if (!staysAfter.ok()) return hold.keep(WipeOutcome::kCopyGone);
  const FileStatus& keptAtPath = *staysAfter;
  if (!unchanged(keptAtPath, keptOpened)) return hold.keep(WipeOutcome::kCopyChanged);
  FileStatus heldAfter;
  if (!hold->status(&heldAfter).ok() || !unchanged(heldAfter, held)) {
    return hold.keep(WipeOutcome::kChanged);
  }
  if (sameFile(keptAtPath, heldAfter)) return hold.keep(WipeOutcome::kSameFile);
  return act(hold, heldAfter, keptOpened);
}

// Holds `file` and checks that what it holds is still the listed file object, whatever it
// holds now, into `held`; nothing when it is, else why not (the file then released).
std::optional<WipeResult> holdListedObject(FileSystem& fs, const ListedFile& file, Hold& hold,
                                           FileStatus& held) {
  if (std::optional<WipeResult> refused = hold.take(fs, file.path)) return refused;
  if (!hold->status(&held).ok() || !held.regular || (file.id.known && held.id != file.id)) {
    return hold.keep(WipeOutcome::kChanged);
  }
  return std::nullopt;
}

WipeResult checkEmpty(FileSystem& fs, const ListedFile& zero, Finish finish) {
  Hold hold;
  FileStatus held;
  if (const std::optional<WipeResult> refused = holdListedObject(fs, zero, hold, held)) {
    return *refused;
  }
  if (held.size != 0) return hold.keep(WipeOutcome::kNotEmpty);
  return (hold.*finish)();
}

}  // namespace

WipeResult wipeDuplicate(FileSystem& fs, const ListedFile& doomed, const ListedFile& stays,
                         const std::function<bool()>& betweenChunks) {
  return actOnDuplicate(
      fs, doomed, stays, betweenChunks, false, false,
      [](Hold& hold, const FileStatus&, const FileStatus&) { return hold.remove(); });
}

WipeResult trashDuplicate(FileSystem& fs, const ListedFile& doomed, const ListedFile& stays,
                          const std::function<bool()>& betweenChunks) {
  return actOnDuplicate(
      fs, doomed, stays, betweenChunks, false, false,
      [](Hold& hold, const FileStatus&, const FileStatus&) { return hold.trash(); });
}

WipeResult wipeEmpty(FileSystem& fs, const ListedFile& zero) {
  return checkEmpty(fs, zero, &Hold::remove);
}

WipeResult trashEmpty(FileSystem& fs, const ListedFile& zero) {
  return checkEmpty(fs, zero, &Hold::trash);
}

WipeResult previewDuplicate(FileSystem& fs, const ListedFile& doomed, const ListedFile& stays,
                            bool sameFileSystem, bool sameOwnership) {
  FileStatus keptNow;
  if (std::optional<WipeResult> refused =
          firstLook(fs, doomed, stays, sameFileSystem, sameOwnership, &keptNow)) {
    return *refused;
  }
  // Without a comparison to tell, a kept copy touched since the run is not counted on.
  if (!isListed(keptNow, stays)) return kept(WipeOutcome::kCopyDiffers);
  return kept(WipeOutcome::kDeleted);
}

WipeResult previewEmpty(FileSystem& fs, const ListedFile& zero) {
  const StatusOr<FileStatus> now = fs.fileStatus(zero.path);
  if (!now.ok() || !isListed(*now, zero)) return kept(WipeOutcome::kChanged);
  return kept(WipeOutcome::kDeleted);
}

WipeResult wipeLast(FileSystem& fs, const ListedFile& file) {
  Hold hold;
  FileStatus held;
  if (const std::optional<WipeResult> refused = holdListedObject(fs, file, hold, held)) {
    return *refused;
  }
  return hold.remove();
}

namespace {

// Why an act on a verified duplicate failed: one of the two is no longer as verified, or what
// the system said; the file is released.
WipeResult keepAfterAct(Hold& hold, const FileStatus& heldVerified, const Status& failure) {
  switch (failure.code()) {
    case kErrorNotSameDevice:
      return hold.keep(WipeOutcome::kOtherFileSystem);
    case kErrorNotSupported:
      return hold.keep(WipeOutcome::kNotSupported);
    case kErrorFileInvalid:
      break;
    default:
      return hold.keep(WipeOutcome::kNotDeleted, failure);
  }
  FileStatus heldNow;
  if (!hold->status(&heldNow).ok() || !unchanged(heldNow, heldVerified)) {
    return hold.keep(WipeOutcome::kChanged);
  }
  return hold.keep(WipeOutcome::kCopyChanged);
}

// A held file's act with the copy that stays, named by its path in the system's form, and as
// verified.
using KeptAct =
    std::function<Status(HeldFile& held, const std::u16string& keptPath, const FileStatus& kept)>;

// What an act with the copy that stays needs and does.
struct KeptActRule {
  bool sameFileSystem = false;  // the two must lie on one file system
  bool ends = false;     // the act ends the hold itself (the held file is gone); else, done, the
                         // duplicate goes back under its name
  bool oneFile = false;  // the name comes to lead to the kept copy, which must suit both names'
                         // owners and permissions
};

// Acts on the verified duplicate with the copy that stays.
WipeResult actWithKept(FileSystem& fs, const ListedFile& doomed, const ListedFile& stays,
                       const std::function<bool()>& betweenChunks, const KeptAct& how,
                       KeptActRule rule) {
  const std::u16string keptPath = fs.rules().longForm(stays.path);
  return actOnDuplicate(
      fs, doomed, stays, betweenChunks, rule.sameFileSystem, rule.oneFile,
      [&](Hold& hold, const FileStatus& heldVerified, const FileStatus& keptVerified) {
        if (rule.oneFile) {
          if (const std::optional<WipeOutcome> refused =
                  ownershipRefusal(heldVerified, keptVerified)) {
            return hold.keep(*refused);
          }
        }
        const Status done = how(hold.file(), keptPath, keptVerified);
        if (!done.ok()) return keepAfterAct(hold, heldVerified, done);
        return rule.ends ? hold.ended() : hold.keep(WipeOutcome::kDeleted);
      });
}

// The folder `path` lies in, as the platform resolves it: without its separator, unless that
// is all there is of a root ("/", "C:\").
std::u16string folderOf(const PathRules& rules, const std::u16string& path) {
  const std::size_t separator = rules.lastSeparator(path);
  if (separator == std::u16string::npos) return {};
  const bool root = separator == 0 || path[separator - 1] == u':';
  return path.substr(0, root ? separator + 1 : separator);
}

// The text of the link that replaces `doomed`: see symlinkDuplicate.
std::u16string symlinkText(FileSystem& fs, const ListedFile& doomed, const ListedFile& stays,
                           bool absolute) {
  const PathRules& rules = fs.rules();
  const std::u16string listed = rules.plainForm(stays.path);
  if (absolute) return listed;
  Platform& platform = fs.platform();
  std::u16string folder;
  std::u16string kept;
  if (!platform.finalPath(rules.longForm(folderOf(rules, doomed.path)), &folder).ok() ||
      !platform.finalPath(rules.longForm(stays.path), &kept).ok()) {
    return listed;
  }
  const std::size_t name = rules.lastSeparator(doomed.path);
  return relativeLinkText(
      rules, rules.addSeparator(rules.plainForm(folder)) + doomed.path.substr(name + 1),
      rules.plainForm(kept));
}

}  // namespace

WipeResult linkDuplicate(FileSystem& fs, const ListedFile& doomed, const ListedFile& stays,
                         const std::function<bool()>& betweenChunks) {
  return actWithKept(fs, doomed, stays, betweenChunks,
                     [](HeldFile& held, const std::u16string& keptPath, const FileStatus& kept) {
                       return held.replaceByLink(keptPath, kept);
                     },
                     {.sameFileSystem = true, .ends = true, .oneFile = true});
}

// Shared, the duplicate's own copy of the blocks is gone; it keeps its name, and its inode with
// its owner and permissions.
WipeResult cloneDuplicate(FileSystem& fs, const ListedFile& doomed, const ListedFile& stays,
                          const std::function<bool()>& betweenChunks) {
  return actWithKept(fs, doomed, stays, betweenChunks,
                     [](HeldFile& held, const std::u16string& keptPath, const FileStatus& kept) {
                       return held.shareBlocks(keptPath, kept);
                     },
                     {.sameFileSystem = true});
}

WipeResult symlinkDuplicate(FileSystem& fs, const ListedFile& doomed, const ListedFile& stays,
                            bool absolute, const std::function<bool()>& betweenChunks) {
  const std::u16string text = symlinkText(fs, doomed, stays, absolute);
  return actWithKept(
      fs, doomed, stays, betweenChunks,
      [&text](HeldFile& held, const std::u16string& keptPath, const FileStatus& kept) {
        return held.replaceBySymlink(text, keptPath, kept);
      },
      {.ends = true, .oneFile = true});
}

}  // namespace twinnow
