// FakePlatform: the status queries, renames and flushes that wipes and list saving use.

#include <algorithm>

#include "support/fake_platform_nodes.h"

namespace twinnow::testing {

bool FakePlatform::status(const std::u16string& path, FileStatus& status, bool wide) {
  const Lookup l = lookup(path, wide);
  if (l.error != 0) {
    lastError_ = l.error;
    return false;
  }
  const std::shared_ptr<Node> node = l.node->link ? l.node->link : l.node;
  status.attributes = node->attributes;
  status.size = node->isFolder() ? 0 : node->size();
  status.lastWrite = node->lastWrite;
  status.id = FileIdentity{1, node->id, true};
  return true;
}

bool FakePlatform::move(const std::u16string& from, const std::u16string& to, std::uint32_t flags,
                        bool wide) {
  const Lookup source = lookup(from, wide);
  if (source.error != 0) {
    lastError_ = source.error;
    return false;
  }
  const Lookup target = lookup(to, wide);
  if (target.error == 0) {
    if ((flags & kMoveReplaceExisting) == 0) {
      lastError_ = kErrorFileExists;
      return false;
    }
    if (target.node->isFolder() || target.node == source.node) {
      lastError_ = kErrorAccessDenied;
      return false;
    }
    std::erase(target.parent->children, target.node);
  } else if (target.error != kErrorFileNotFound || !target.parent) {
    lastError_ = target.error;
    return false;
  }
  std::erase(source.parent->children, source.node);
  source.node->name = target.path.segments.back();
  source.node->parent = target.parent.get();
  target.parent->children.push_back(source.node);
  return true;
}

bool FakePlatform::getFileStatusW(const std::u16string& path, FileStatus& status) {
  log("getFileStatusW", path);
  if (injected("getFileStatusW") || wideMissing()) return false;
  return this->status(path, status, true);
}

bool FakePlatform::getFileStatusA(const std::string& path, FileStatus& status) {
  log("getFileStatusA", fromNarrow(path));
  if (injected("getFileStatusA")) return false;
  return this->status(fromNarrow(path), status, false);
}

bool FakePlatform::moveFileExW(const std::u16string& from, const std::u16string& to,
                               std::uint32_t flags) {
  log("moveFileExW", from);
  if (injected("moveFileExW") || wideMissing()) return false;
  return move(from, to, flags, true);
}

bool FakePlatform::moveFileExA(const std::string& from, const std::string& to,
                               std::uint32_t flags) {
  log("moveFileExA", fromNarrow(from));
  if (injected("moveFileExA")) return false;
  return move(fromNarrow(from), fromNarrow(to), flags, false);
}

bool FakePlatform::flushBytes(Handle file) {
  log("flushBytes", u"");
  if (injected("flushBytes")) return false;
  return objects_.count(file) != 0;
}

}  // namespace twinnow::testing
