// FakePlatform: the status queries and renames that wipes and list saving use, and the disk
// kind a run asks of its roots.

#include <algorithm>

#include "support/fake_platform_nodes.h"

namespace twinnow::testing {

Status FakePlatform::fileStatus(const std::u16string& path, FileStatus* status) {
  const std::u16string given = seen(path);
  Status entered = enter("fileStatus", given);
  if (!entered.ok()) return entered;
  const Lookup l = lookup(given);
  if (l.error != 0) return Status::failure(l.error);
  const std::shared_ptr<Node> node = l.node->link ? l.node->link : l.node;
  status->attributes = node->attributes;
  status->size = node->isFolder() ? 0 : node->size();
  status->lastWrite = node->lastWrite;
  status->id = FileIdentity{1, node->id, true};
  return Status::success();
}

void FakePlatform::setRotational(const std::u16string& driveOrShare) {
  rotational_.insert(foldName(driveOrShare));
}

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

Status FakePlatform::renameOver(const std::u16string& from, const std::u16string& to) {
  const std::u16string source = seen(from);
  Status entered = enter("renameOver", source);
  if (!entered.ok()) return entered;
  const Lookup old = lookup(source);
  if (old.error != 0) return Status::failure(old.error);
  const Lookup target = lookup(seen(to));
  if (target.error == 0) {
    if (target.node->isFolder() || target.node == old.node) {
      return Status::failure(kErrorAccessDenied);
    }
    std::erase(target.parent->children, target.node);
  } else if (target.error != kErrorFileNotFound || !target.parent) {
    return Status::failure(target.error);
  }
  std::erase(old.parent->children, old.node);
  old.node->name = target.path.segments.back();
  old.node->parent = target.parent.get();
  target.parent->children.push_back(old.node);
  return Status::success();
}

}  // namespace twinnow::testing
