// FakePlatform: the status queries and renames that wipes and list saving use, and the disk
// kind a run asks of its roots.

#include <algorithm>

#include "files/hold_name.h"
#include "support/fake_platform_nodes.h"

namespace twinnow::testing {

namespace {

// Each operation passes through the fake's enter() under a call name of its own, and an error from
// there is returned before the tree changes. The node is shared with the tree, so its status can
// still be read after its entry has left the folder.
class FakeHeldFile final : public HeldFile, FakeObject {
 public:
  FakeHeldFile(FakePlatform& fake, std::shared_ptr<FakePlatform::Node> node)
      : FakeObject(fake), node_(std::move(node)) {}

  Status status(FileStatus* status) override {
    Status entered = fake().enter("heldStatus");
    if (!entered.ok()) return entered;
    fillStatus(*node_, status);
    return Status::success();
  }
  Status openForReading(std::unique_ptr<ReadableFile>* file) override {
    Status entered = fake().enter("heldOpen");
    if (!entered.ok()) return entered;
    *file = fake().openNode(node_);
    return Status::success();
  }
  Status remove() override { return takeAway("heldRemove"); }
  Status release(std::u16string* leftAt) override {
    leftAt->clear();
    return fake().enter("heldRelease");
  }
  // The fake has no trash: a trashed file goes as a removed one does.
  Status trash(std::u16string* trashedAt) override {
    // Cleared before the call is entered, so the caller finds no stale path even when the removal
    // fails.
    trashedAt->clear();
    return takeAway("heldTrash");
  }
  // The scripted machine has neither hard nor symbolic links, nor shared blocks.
  Status replaceByLink(const std::u16string& /*keptPath*/, const FileStatus& /*kept*/) override {
    // An error from enter() wins over kErrorNotSupported, so a test can tell the two apart by
    // code.
    Status entered = fake().enter("heldLink");
    return entered.ok() ? Status::failure(kErrorNotSupported) : entered;
  }
  Status replaceBySymlink(const std::u16string& /*linkText*/, const std::u16string& /*keptPath*/,
                          const FileStatus& /*kept*/) override {
    Status entered = fake().enter("heldSymlink");
    return entered.ok() ? Status::failure(kErrorNotSupported) : entered;
  }
  Status shareBlocks(const std::u16string& /*keptPath*/, const FileStatus& /*kept*/) override {
    Status entered = fake().enter("heldShare");
    return entered.ok() ? Status::failure(kErrorNotSupported) : entered;
  }

 private:
  // The entry leaves its folder, wherever it has gone since it was held.
  Status takeAway(const char* call) {
    Status entered = fake().enter(call);
    if (!entered.ok()) return entered;
    // The parent is read now, not when the file was held: if renameOver has since moved the node
    // from one folder to another, the entry is erased from the second.
    FakePlatform::Node* parent = node_->parent;
    // Erasing the entry leaves the node's parent set, so removed_ is what makes a second removal
    // fail instead of reporting success again.
    if (removed_ || parent == nullptr) return Status::failure(kErrorFileNotFound);
    // Compares node pointers, not names, so another file that has taken the same name stays.
    std::erase(parent->children, node_);
    removed_ = true;
    return Status::success();
  }

  std::shared_ptr<FakePlatform::Node> node_;
  bool removed_ = false;
};

}  // namespace

void fillStatus(const FakePlatform::Node& node, FileStatus* status) {
  status->attributes = node.attributes;
  status->size = node.isFolder() ? 0 : node.size();
  status->lastWrite = node.lastWrite;
  // The first value is the same for all nodes, so two files are told apart by node.id alone.
  status->id = FileIdentity{1, node.id, true};
  status->regular = !node.isFolder() && (node.attributes & kAttrReparsePoint) == 0;
  // Reset first, so that a status object used before does not keep the previous file's owner when
  // this node has none.
  status->ownership = {};
  if (node.owner) status->ownership = {0, 0, 0, *node.owner, true};
}

Status FakePlatform::holdFile(const std::u16string& path, std::unique_ptr<HeldFile>* held) {
  const std::u16string given = seen(path);
  Status entered = enter("holdFile", given);
  if (!entered.ok()) return entered;
  const Lookup l = lookup(given);
  if (l.error != 0) return Status::failure(l.error);
  // A link is refused here, not followed as in fileStatus, so a hold applies to a file's own
  // entry.
  if (l.node->isFolder() || l.node->link) return Status::failure(kErrorAccessDenied);
  *held = std::make_unique<FakeHeldFile>(*this, l.node);
  return Status::success();
}

std::u16string FakePlatform::describe(const Status& failure) {
  const std::string text = "error " + std::to_string(failure.code());
  // The text is plain ASCII, so widening it char by char is exact: code 5 gives "error 5".
  return std::u16string(text.begin(), text.end());
}

Status FakePlatform::fileStatus(const std::u16string& path, FileStatus* status) {
  const std::u16string given = seen(path);
  Status entered = enter("fileStatus", given);
  if (!entered.ok()) return entered;
  const Lookup l = lookup(given);
  if (l.error != 0) return Status::failure(l.error);
  // Follows one link, so size, times and identity are those of the node it points to.
  const std::shared_ptr<Node> node = l.node->link ? l.node->link : l.node;
  fillStatus(*node, status);
  return Status::success();
}

void FakePlatform::setRotational(const std::u16string& driveOrShare) {
  rotational_.insert(foldName(driveOrShare));
}

// Answers true only if wide() holds and the path's head was registered through setRotational.
// Otherwise it fails with kErrorNotSupported, or with the lookup's error, and the answer stays
// false.
Status FakePlatform::onRotationalDisk(const std::u16string& path, bool* rotational) {
  *rotational = false;
  const std::u16string given = seen(path);
  Status entered = enter("onRotationalDisk", given);
  if (!entered.ok()) return entered;
  const Lookup l = lookup(given);
  if (l.error != 0) return Status::failure(l.error);
  if (!wide() || rotational_.count(foldName(l.path.head)) == 0) {
    return Status::failure(kErrorNotSupported);
  }
  *rotational = true;
  return Status::success();
}

// The result is told through `out`; the returned status fails only when enter() does. Names that
// are no hold name, and files or links that bear one, leave `out` at its defaults. `folder` must
// end in a separator, because the name is appended to it directly.
Status FakePlatform::recoverHold(const std::u16string& folder, const std::u16string& name,
                                 RecoveredHold* out) {
  *out = {};
  using Outcome = RecoveredHold::Outcome;
  std::uint64_t pid = 0;
  if (!parseHoldFolderName(name, &pid)) return Status::success();
  const std::u16string holdPath = seen(folder + name);
  Status entered = enter("recoverHold", holdPath);
  if (!entered.ok()) {
    out->outcome = Outcome::kLeft;
    out->leftAt = folder + name + u"\\";
    out->why = entered;
    return entered;
  }
  const Lookup l = lookup(holdPath);
  if (l.error != 0) {
    // A hold that is already gone counts as removed; other lookup errors leave the default
    // outcome.
    if (l.error == kErrorFileNotFound) out->outcome = Outcome::kRemoved;
    return Status::success();
  }
  if (!l.node->isFolder() || l.node->link) return Status::success();
  // Must come before the check for an empty folder, or the hold of a process that still runs would
  // be deleted while it has nothing in it.
  if (running_.count(pid) != 0) {
    out->outcome = Outcome::kLive;
    return Status::success();
  }
  Node& hold = *l.node;
  if (hold.children.empty()) {
    std::erase(l.parent->children, l.node);
    out->outcome = Outcome::kRemoved;
    return Status::success();
  }
  // Assumed for the two refusals below, and overwritten once the file is back in place.
  out->outcome = Outcome::kLeft;
  out->leftAt = folder + name + u"\\";
  // Only a hold with exactly one entry, a file, can be restored; two files or a subfolder stay
  // where they are.
  if (hold.children.size() != 1 || hold.children[0]->isFolder()) {
    out->why = Status::failure(kErrorDirectory);
    return Status::success();
  }
  const std::shared_ptr<Node> held = hold.children[0];
  out->name = held->name;
  if (childNamed(*l.parent, held->name)) {
    out->leftAt += held->name;
    out->why = Status::failure(kErrorFileExists);
    return Status::success();
  }
  // `held` is a shared pointer of its own, so the node outlives this clear and can be attached to
  // the parent folder.
  hold.children.clear();
  held->parent = l.parent.get();
  l.parent->children.push_back(held);
  std::erase(l.parent->children, l.node);
  out->outcome = Outcome::kRestored;
  out->leftAt.clear();
  fillEntry(*held, held->name, &out->restored);
  return Status::success();
}

// Moves the node itself, so its identity, content and any hold on it survive the rename. Every
// check comes before the first change that is made to the tree.
Status FakePlatform::renameOver(const std::u16string& from, const std::u16string& to) {
  const std::u16string source = seen(from);
  Status entered = enter("renameOver", source);
  if (!entered.ok()) return entered;
  const Lookup old = lookup(source);
  if (old.error != 0) return Status::failure(old.error);
  const Lookup target = lookup(seen(to));
  if (target.error == 0) {
    // Folders cannot be replaced, and neither can a file by itself.
    if (target.node->isFolder() || target.node == old.node) {
      return Status::failure(kErrorAccessDenied);
    }
    std::erase(target.parent->children, target.node);
  } else if (target.error != kErrorFileNotFound || !target.parent) {
    // A target that does not exist is fine as long as the lookup found the folder it would go in.
    return Status::failure(target.error);
  }
  std::erase(old.parent->children, old.node);
  // The entry takes the last segment as the target path spells it.
  old.node->name = target.path.segments.back();
  old.node->parent = target.parent.get();
  target.parent->children.push_back(old.node);
  return Status::success();
}

}  // namespace twinnow::testing
