// The scanner's action on folder sets: the files of each duplicate folder, then the folders
// they leave empty.
#include <memory>

#include "cli/scan_actions.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

// The first few names `folder` (long-path form, ending in a separator) holds, quoted by
// `shown`; empty when it cannot be listed or holds nothing.
std::string heldNames(Platform& platform, const std::u16string& folder,
                      const std::function<std::string(const std::u16string&)>& shown) {
  constexpr int kNamed = 3;
  std::unique_ptr<FolderListing> listing;
  if (!platform.listFolder(folder, &listing).ok() || !listing) return {};
  std::string names;
  int count = 0;
  FolderEntry entry;
  while (listing->next(&entry)) {
    if (entry.name == u"." || entry.name == u"..") continue;
    if (count < kNamed) names += (count == 0 ? "" : ", ") + shown(entry.name);
    ++count;
  }
  if (count > kNamed) names += " and " + std::to_string(count - kNamed) + " more";
  return names;
}

}  // namespace

FolderDone::Folder ScanActions::removeFolder(const std::u16string& path, bool filesLeft) {
  const std::u16string plain = fs_.rules().plainForm(path);
  FolderDone::Folder done{plain, "kept", {}};
  if (options_.dryRun) {
    if (filesLeft) {
      done.why = "files in it would be kept";
    } else {
      done.verb = "would remove";
      ++foldersRemoved_;
      report_("would remove folder " + shown_(plain));
    }
    return done;
  }
  const Status removed = fs_.platform().removeFolder(path);
  if (removed.ok()) {
    ++foldersRemoved_;
    done.verb = "removed";
    report_("removed folder " + shown_(plain));
    return done;
  }
  // What it still holds is what the user needs to know: a file added since the run, or one
  // that was kept.
  const std::string names = heldNames(fs_.platform(), path, shown_);
  done.why =
      names.empty() ? utf16ToUtf8(fs_.platform().describe(removed)) : "it still holds " + names;
  ++foldersKept_;
  report_("kept folder " + shown_(plain) + ": " + done.why);
  return done;
}

std::vector<FolderDone> ScanActions::actOnFolderSet(const FolderSets& sets, std::size_t k) {
  std::vector<FolderDone> all;
  // Links and clones leave a file in place of each duplicate: no folder is emptied.
  const bool emptiesFolders =
      options_.act == ScanAction::kDelete || options_.act == ScanAction::kTrash;
  const std::vector<FolderSets::Member>& members = sets.set(k);
  for (std::size_t i = 1; i < members.size(); ++i) {
    FolderDone folder;
    bool allDone = true;
    for (const FileJob& job : sets.jobsFor(k, i)) {
      // A zero-byte file shares no blocks that a link or a clone could free.
      if (job.stays == nullptr && !emptiesFolders) continue;
      FileDone done;
      if (stopped()) {
        done = FileDone::notReached();
      } else if (job.stays != nullptr && sameFileObject(*job.doomed, *job.stays)) {
        done = FileDone::skipped(FileDone::How::kLinkedAlready,
                                 shown_(fs_.rules().plainForm(job.doomed->path.text())),
                                 "already a hard link of the kept copy");
      } else {
        done = act(*job.doomed, job.stays);
      }
      allDone = allDone && done.how == FileDone::How::kDone;
      folder.files.push_back(job.doomed);
      folder.filesDone.push_back(std::move(done));
    }
    record(folder.filesDone, true);
    if (emptiesFolders && !stopped()) {
      for (const std::uint32_t f : sets.foldersOf(members[i].folder)) {
        folder.folders.push_back(removeFolder(sets.path(f), !allDone));
      }
    }
    all.push_back(std::move(folder));
  }
  return all;
}

}  // namespace twinnow
