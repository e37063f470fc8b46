#include "support/fake_platform.h"

#include <algorithm>

#include "support/fake_platform_nodes.h"

namespace twinnow::testing {

namespace {

constexpr std::size_t kMaxPlainPath = 260;
constexpr std::uint32_t kErrorDirectory = 267;

bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; }

std::vector<std::u16string> splitPieces(const std::u16string& rest) {
  std::vector<std::u16string> pieces;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find(u'\\', start);
    if (end == std::u16string::npos) end = rest.size();
    pieces.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// "*" and "?" only, case-blind, as FindFirstFile matches names.
bool matchName(std::u16string_view name, std::u16string_view pattern) {
  const std::u16string text = foldName(name);
  const std::u16string pat = foldName(pattern);
  if (pat == u"*" || pat == u"*.*") return true;
  std::size_t t = 0, p = 0, star = std::u16string::npos, mark = 0;
  while (t < text.size()) {
    if (p < pat.size() && (pat[p] == u'?' || pat[p] == text[t])) {
      ++t, ++p;
    } else if (p < pat.size() && pat[p] == u'*') {
      star = p++, mark = t;
    } else if (star != std::u16string::npos) {
      p = star + 1, t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == u'*') ++p;
  return p == pat.size();
}

}  // namespace

std::shared_ptr<FakePlatform::Node> FakePlatform::childNamed(const Node& folder,
                                                             const std::u16string& name) {
  const std::u16string key = foldName(name);
  for (const auto& child : folder.children) {
    if (foldName(child->name) == key) return child;
  }
  return nullptr;
}

FakePlatform::Resolved FakePlatform::failed(std::uint32_t error) {
  Resolved r;
  r.error = error;
  return r;
}

std::u16string foldName(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
  }
  return folded;
}

std::u16string FakePlatform::Resolved::display() const {
  std::u16string text = head;
  for (const auto& segment : segments) text += u'\\' + segment;
  if (segments.empty()) text += u'\\';
  return text;
}

FakePlatform::FakePlatform(std::uint32_t platformId) : platformId_(platformId) {
  addDrive(u'C');
  current_ = u"C:\\";
}

FakePlatform::~FakePlatform() {
  // A folder link may lead back to one of its own ancestors; cut every link so that such a
  // cycle of shared nodes is freed with the rest.
  std::vector<Node*> pending;
  for (const auto& drive : drives_) pending.push_back(drive.second.get());
  for (const auto& share : shares_) pending.push_back(share.second.get());
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    node->link.reset();
    for (const auto& child : node->children) pending.push_back(child.get());
  }
}

// --- Scripting ---------------------------------------------------------------------------

void FakePlatform::addDrive(char16_t letter) {
  letter = upper(letter);
  if (drives_.count(letter) != 0) return;
  auto root = std::make_shared<Node>();
  root->attributes = kAttrDirectory;
  root->id = nextNodeId_++;
  drives_[letter] = root;
  driveFolders_[letter] = std::u16string{letter, u':', u'\\'};
}

void FakePlatform::addShare(const std::u16string& share) {
  const std::u16string key = foldName(share);
  if (shares_.count(key) != 0) return;
  auto root = std::make_shared<Node>();
  root->attributes = kAttrDirectory;
  root->id = nextNodeId_++;
  shares_[key] = root;
}

std::shared_ptr<FakePlatform::Node> FakePlatform::ensure(const std::u16string& path, bool folder) {
  const Resolved r = resolve(path, true, false);
  if (r.error != 0) return nullptr;
  if (r.head.size() == 2) {
    addDrive(r.head[0]);
  } else {
    addShare(r.head);
  }
  std::shared_ptr<Node> node = rootOf(r.head);
  for (std::size_t i = 0; i < r.segments.size(); ++i) {
    if (node->link) node = node->link;
    if (!node->isFolder()) return nullptr;
    const bool last = i + 1 == r.segments.size();
    if (auto found = childNamed(*node, r.segments[i])) {
      node = found;
      continue;
    }
    auto child = std::make_shared<Node>();
    child->name = r.segments[i];
    child->attributes = (folder || !last) ? kAttrDirectory : kAttrNormal;
    child->id = nextNodeId_++;
    child->parent = node.get();
    node->children.push_back(child);
    node = child;
  }
  return node;
}

std::shared_ptr<FakePlatform::Node> FakePlatform::existing(const std::u16string& path) const {
  const Resolved r = resolve(path, true, false);
  if (r.error != 0) return nullptr;
  std::shared_ptr<Node> node = rootOf(r.head);
  for (const auto& segment : r.segments) {
    if (!node) return nullptr;
    if (node->link) node = node->link;
    node = childNamed(*node, segment);
  }
  return node;
}

bool FakePlatform::addFolder(const std::u16string& path, std::uint32_t attributes) {
  auto node = ensure(path, true);
  if (!node || !node->isFolder()) return false;
  if (node->parent != nullptr) node->attributes = attributes | kAttrDirectory;
  return true;
}

bool FakePlatform::addFile(const std::u16string& path, std::string_view content,
                           std::uint32_t attributes) {
  auto node = ensure(path, false);
  if (!node || node->isFolder()) return false;
  node->content = std::string(content);
  node->attributes = attributes & ~kAttrDirectory;
  return true;
}

bool FakePlatform::addFolderLink(const std::u16string& path, const std::u16string& target) {
  auto to = existing(target);
  if (!to || !to->isFolder() || existing(path)) return false;
  auto node = ensure(path, true);
  if (!node) return false;
  node->attributes = kAttrDirectory | kAttrReparsePoint;
  node->link = to;
  return true;
}

void FakePlatform::setSize(const std::u16string& path, std::uint64_t size) {
  if (auto node = existing(path)) node->reportedSize = size;
}

void FakePlatform::setTimes(const std::u16string& path, std::uint64_t creation,
                            std::uint64_t lastAccess, std::uint64_t lastWrite) {
  if (auto node = existing(path)) {
    node->creation = creation;
    node->lastAccess = lastAccess;
    node->lastWrite = lastWrite;
  }
}

void FakePlatform::setError(const std::u16string& path, std::uint32_t error) {
  if (auto node = existing(path)) node->error = error;
}

void FakePlatform::denyListing(const std::u16string& path) {
  if (auto node = existing(path)) node->listingDenied = true;
}

bool FakePlatform::exists(const std::u16string& path) const { return existing(path) != nullptr; }

std::uint32_t FakePlatform::attributesOf(const std::u16string& path) const {
  auto node = existing(path);
  return node ? node->attributes : kInvalidAttributes;
}

std::string FakePlatform::contentOf(const std::u16string& path) const {
  auto node = existing(path);
  return node ? node->content : std::string();
}

void FakePlatform::setContent(const std::u16string& path, std::string_view content) {
  if (auto node = existing(path)) {
    node->content = std::string(content);
    node->reportedSize.reset();
  }
}

void FakePlatform::setCurrentFolder(const std::u16string& path) {
  if (!ensure(path, true)) return;
  const Resolved r = resolve(path, true, false);
  current_ = r.display();
  currentLong_ = false;
  if (r.head.size() == 2) driveFolders_[r.head[0]] = current_;
}

void FakePlatform::setDriveFolder(char16_t letter, const std::u16string& path) {
  if (!ensure(path, true)) return;
  driveFolders_[upper(letter)] = resolve(path, true, false).display();
}

std::u16string FakePlatform::driveFolder(char16_t letter) const {
  auto it = driveFolders_.find(upper(letter));
  return it == driveFolders_.end() ? std::u16string() : it->second;
}

void FakePlatform::setEnv(const std::u16string& name, const std::u16string& value) {
  const std::u16string key = foldName(name);
  for (auto& [n, v] : environment_) {
    if (foldName(n) == key) {
      v = value;
      return;
    }
  }
  environment_.emplace_back(name, value);
}

void FakePlatform::unsetEnv(const std::u16string& name) {
  const std::u16string key = foldName(name);
  std::erase_if(environment_, [&](const auto& entry) { return foldName(entry.first) == key; });
}

const std::u16string* FakePlatform::env(const std::u16string& name) const {
  const std::u16string key = foldName(name);
  for (const auto& [n, v] : environment_) {
    if (foldName(n) == key) return &v;
  }
  return nullptr;
}

void FakePlatform::failNext(const std::string& call, std::uint32_t error, int times) {
  failures_[call] = {error, times};
}

int FakePlatform::callCount(std::string_view call) const {
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.name == call; }));
}

void FakePlatform::log(const char* name, const std::u16string& argument) {
  calls_.push_back(Call{name, argument});
}

bool FakePlatform::injected(const char* name) {
  auto it = failures_.find(name);
  if (it == failures_.end()) return false;
  lastError_ = it->second.first;
  if (it->second.second > 0 && --it->second.second == 0) failures_.erase(it);
  return true;
}

bool FakePlatform::wideMissing() {
  if ((platformId_ & 2u) != 0) return false;
  lastError_ = kErrorCallNotImplemented;
  return true;
}

// --- Paths -------------------------------------------------------------------------------

FakePlatform::Resolved FakePlatform::resolve(const std::u16string& path, bool wide,
                                             bool limitLength) const {
  Resolved r;
  std::u16string p = path;
  if (p.starts_with(u"\\\\?\\")) {
    if (!wide) return failed(kErrorPathNotFound);
    r.longForm = true;
    p = p.starts_with(u"\\\\?\\UNC\\") ? u"\\\\" + p.substr(8) : p.substr(4);
  } else {
    std::replace(p.begin(), p.end(), u'/', u'\\');
  }
  std::u16string rest;
  if (p.starts_with(u"\\\\")) {
    const std::size_t server = p.find(u'\\', 2);
    if (server == std::u16string::npos || server == 2) return failed(kErrorPathNotFound);
    std::size_t share = p.find(u'\\', server + 1);
    if (share == server + 1) return failed(kErrorPathNotFound);
    if (share == std::u16string::npos) share = p.size();
    r.head = p.substr(0, share);
    rest = p.substr(share);
  } else if (p.size() >= 2 && isLetter(p[0]) && p[1] == u':') {
    r.head = std::u16string{upper(p[0]), u':'};
    rest = p.substr(2);
    if (!rest.starts_with(u'\\') && !r.longForm) {
      auto it = driveFolders_.find(r.head[0]);
      const std::u16string base = it == driveFolders_.end() ? r.head + u"\\" : it->second;
      rest = base.substr(2) + u'\\' + rest;
    }
  } else if (r.longForm) {
    return failed(kErrorPathNotFound);
  } else if (p.starts_with(u'\\')) {
    r.head = resolve(current_, true, false).head;
    rest = p;
  } else {
    return resolve(current_ + u'\\' + p, wide, limitLength);
  }
  for (const auto& piece : splitPieces(rest)) {
    if (piece.empty()) continue;
    if (!r.longForm && piece == u".") continue;
    if (!r.longForm && piece == u"..") {
      if (!r.segments.empty()) r.segments.pop_back();
      continue;
    }
    r.segments.push_back(piece);
  }
  if (limitLength && !r.longForm && r.display().size() >= kMaxPlainPath) {
    return failed(kErrorPathNotFound);
  }
  return r;
}

std::shared_ptr<FakePlatform::Node> FakePlatform::rootOf(const std::u16string& head) const {
  if (head.size() == 2) {
    auto it = drives_.find(head[0]);
    return it == drives_.end() ? nullptr : it->second;
  }
  auto it = shares_.find(foldName(head));
  return it == shares_.end() ? nullptr : it->second;
}

FakePlatform::Lookup FakePlatform::lookup(const std::u16string& path, bool wide) const {
  Lookup l;
  l.path = resolve(path, wide);
  if ((l.error = l.path.error) != 0) return l;
  std::shared_ptr<Node> node = rootOf(l.path.head);
  if (!node) {
    l.error = kErrorPathNotFound;
    return l;
  }
  const auto& segments = l.path.segments;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (node->error != 0) {
      l.error = node->error;
      return l;
    }
    if (node->link) node = node->link;
    if (!node->isFolder()) {
      l.error = kErrorPathNotFound;
      return l;
    }
    std::shared_ptr<Node> child = childNamed(*node, segments[i]);
    if (!child) {
      const bool last = i + 1 == segments.size();
      l.error = last ? kErrorFileNotFound : kErrorPathNotFound;
      if (last) l.parent = node;
      return l;
    }
    l.parent = node;
    node = child;
  }
  l.error = node->error;
  if (l.error == 0) l.node = node;
  return l;
}

std::uint32_t FakePlatform::versionPlatformId() {
  log("versionPlatformId", u"");
  return platformId_;
}

std::uint32_t FakePlatform::getAttributes(const std::u16string& path, bool wide) {
  const Lookup l = lookup(path, wide);
  if (l.error != 0) {
    lastError_ = l.error;
    return kInvalidAttributes;
  }
  return l.node->attributes;
}

bool FakePlatform::setAttributes(const std::u16string& path, std::uint32_t attributes, bool wide) {
  const Lookup l = lookup(path, wide);
  if (l.error != 0) {
    lastError_ = l.error;
    return false;
  }
  // The folder and link bits are the entry's own; "normal" only stands alone.
  const std::uint32_t kept = l.node->attributes & (kAttrDirectory | kAttrReparsePoint);
  std::uint32_t value = (attributes & ~(kAttrDirectory | kAttrNormal | kAttrReparsePoint)) | kept;
  if (value == 0) value = kAttrNormal;
  l.node->attributes = value;
  return true;
}

bool FakePlatform::remove(const std::u16string& path, bool wide) {
  const Lookup l = lookup(path, wide);
  if (l.error != 0) {
    lastError_ = l.error;
    return false;
  }
  if (l.node->isFolder() || (l.node->attributes & kAttrReadOnly) != 0) {
    lastError_ = kErrorAccessDenied;
    return false;
  }
  std::erase(l.parent->children, l.node);
  return true;
}

bool FakePlatform::setCurrent(const std::u16string& path, bool wide) {
  std::u16string target = path;
  if (path.size() == 2 && isLetter(path[0]) && path[1] == u':') {
    // A drive alone: that drive's remembered folder, or its root when that is gone.
    const char16_t letter = upper(path[0]);
    if (drives_.count(letter) == 0) {
      lastError_ = kErrorPathNotFound;
      return false;
    }
    target = driveFolder(letter);
    const Lookup l = lookup(target, true);
    if (l.error != 0 || !l.node->isFolder()) target = std::u16string{letter, u':', u'\\'};
  }
  const Lookup l = lookup(target, wide);
  if (l.error != 0) {
    lastError_ = l.error;
    return false;
  }
  if (!l.node->isFolder()) {
    lastError_ = kErrorDirectory;
    return false;
  }
  current_ = l.path.display();
  currentLong_ = l.path.longForm;
  if (l.path.head.size() == 2) driveFolders_[l.path.head[0]] = current_;
  return true;
}

// --- Enumeration -------------------------------------------------------------------------

Handle FakePlatform::findFirst(const std::u16string& search, FindData& data, bool wide) {
  std::u16string folder = search;
  std::u16string pattern = u"*";
  const std::size_t cut = search.find_last_of(search.starts_with(u"\\\\?\\") ? u"\\" : u"\\/");
  if (cut != std::u16string::npos) {
    folder = search.substr(0, cut + 1);
    pattern = search.substr(cut + 1);
  }
  Lookup l = lookup(folder, wide);
  if (l.error == 0 && l.node->link) l.node = l.node->link;
  if (l.error == 0 && !l.node->isFolder()) l.error = kErrorPathNotFound;
  if (l.error == 0 && l.node->listingDenied) l.error = kErrorAccessDenied;
  if (l.error != 0) {
    lastError_ = l.error == kErrorFileNotFound ? kErrorPathNotFound : l.error;
    return kInvalidHandle;
  }
  auto find = std::make_unique<Object>();
  find->kind = kFakeFind;
  find->node = l.node;
  find->folderId = FileIdentity{1, l.node->id, true};
  if (l.node->parent != nullptr) {
    for (const char16_t* dots : {u".", u".."}) {
      if (matchName(dots, pattern)) find->entries.emplace_back(l.node, dots);
    }
  }
  for (const auto& child : l.node->children) {
    if (matchName(child->name, pattern)) find->entries.emplace_back(child, child->name);
  }
  if (find->entries.empty()) {
    lastError_ = kErrorFileNotFound;
    return kInvalidHandle;
  }
  const Handle handle = addObject(std::move(find));
  findNext(handle, data, wide);
  return handle;
}

bool FakePlatform::findNext(Handle handle, FindData& data, bool wide) {
  Object* find = object(handle, kFakeFind);
  if (find == nullptr) return false;
  if (find->next >= find->entries.size()) {
    lastError_ = kErrorNoMoreFiles;
    return false;
  }
  const auto& [node, name] = find->entries[find->next++];
  const std::shared_ptr<Node> target = node->link ? node->link : node;
  data = FindData{};
  data.dwFileAttributes = node->attributes;
  data.ftCreationTime = target->creation;
  data.ftLastAccessTime = target->lastAccess;
  data.ftLastWriteTime = target->lastWrite;
  const std::uint64_t size = target->isFolder() ? 0 : target->size();
  data.nFileSizeHigh = static_cast<std::uint32_t>(size >> 32);
  data.nFileSizeLow = static_cast<std::uint32_t>(size);
  if (wide) {
    data.cFileName = name;
  } else {
    data.cFileNameA = toNarrow(name);
  }
  data.folderId = find->folderId;
  data.entryId = FileIdentity{1, target->id, true};
  return true;
}

Handle FakePlatform::findFirstFileW(const std::u16string& search, FindData& data) {
  log("findFirstFileW", search);
  if (injected("findFirstFileW") || wideMissing()) return kInvalidHandle;
  return findFirst(search, data, true);
}

bool FakePlatform::findNextFileW(Handle find, FindData& data) {
  log("findNextFileW", u"");
  if (injected("findNextFileW") || wideMissing()) return false;
  return findNext(find, data, true);
}

Handle FakePlatform::findFirstFileA(const std::string& search, FindData& data) {
  log("findFirstFileA", fromNarrow(search));
  if (injected("findFirstFileA")) return kInvalidHandle;
  return findFirst(fromNarrow(search), data, false);
}

bool FakePlatform::findNextFileA(Handle find, FindData& data) {
  log("findNextFileA", u"");
  if (injected("findNextFileA")) return false;
  return findNext(find, data, false);
}

bool FakePlatform::findClose(Handle find) {
  log("findClose", u"");
  if (injected("findClose") || object(find, kFakeFind) == nullptr) return false;
  objects_.erase(find);
  return true;
}

}  // namespace twinnow::testing
