/*
 * Plays a Windows file system in memory: drives and shares are the roots of trees of shared nodes,
 * and a folder link is a node pointing at another. Scripting calls build and change the trees
 * through ensure and existing, which pass over scripted errors and the path length limit. Platform
 * calls convert the path with seen, then go through enter, which records them and may return a
 * scripted failure, and then find their node with lookup. Both sides read paths through resolve,
 * so relative ones depend on the current folder and on the folder remembered for each drive.
 */
#include "support/fake_platform.h"

#include <algorithm>

#include "support/fake_platform_nodes.h"

namespace twinnow::testing {

namespace {

// Compared with >= against the whole absolute path, so 259 characters is the longest plain path
// accepted: "C:\" and a name of 256 passes, a name of 257 fails.
constexpr std::size_t kMaxPlainPath = 260;

bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; }

// The loop runs once more when start equals the size, so an empty text gives one empty piece and a
// trailing separator gives an empty last piece. "\a\b" gives "", "a" and "b"; resolve drops the
// empty ones.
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

}  // namespace

// Looks in the node's own children and does not step through a link, so callers move to the link's
// target first. The stored spelling of the name stays as it was created.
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

// Lowers A to Z and the Latin-1 capitals U+00C0 to U+00DE, which lie 0x20 below their small forms:
// U+00C9 becomes U+00E9. U+00D7 is the multiplication sign in the middle of that range and has no
// small form. Other characters stay as they are.
std::u16string foldName(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
  }
  return folded;
}

// Gives the plain form even when the path came in long form. A root keeps its separator ("C:\"),
// while a deeper path has none at its end ("C:\data").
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
  // Raw pointers are enough here: each pending node is owned by a root map or by its parent's
  // children, not by the link being reset. The walk goes down children and never through links, so
  // it ends even when links form a cycle.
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
  // A drive that exists keeps its tree and its remembered folder; ensure relies on this, as it
  // calls addDrive for each drive path.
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

// Finds the node of a path, making its root and the missing folders on the way; `folder` decides
// the kind of a new last node. An existing last node comes back whatever its kind, so callers
// check isFolder. Gives null for a malformed path or when a file stands in the middle. The length
// limit is off, so that trees deeper than a plain path can be scripted.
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
    // Pieces below a link are made in its target. A link that is itself the last piece is returned
    // as the link, since this step runs before a further piece.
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

// Unlike lookup, this ignores scripted errors and accepts long forms on either family, so a test
// can still inspect or change a file it has made fail. A link at the end of the path is returned
// itself, not its target.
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
  // A root has no parent and keeps its plain directory attribute.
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
  // The target must exist and the link's path must not, so links are scripted after what they lead
  // to. The target may be an ancestor of the link, or another link.
  if (!to || !to->isFolder() || existing(path)) return false;
  auto node = ensure(path, true);
  if (!node) return false;
  node->attributes = kAttrDirectory | kAttrReparsePoint;
  node->link = to;
  return true;
}

void FakePlatform::setSize(const std::u16string& path, std::uint64_t size) {
  // As with the other setters below, a path that does not exist is passed over silently.
  if (auto node = existing(path)) node->reportedSize = size;
}

void FakePlatform::setOwner(const std::u16string& path, std::optional<std::string> sid) {
  if (auto node = existing(path)) node->owner = std::move(sid);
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
  // lookup returns this code for the node and for whatever is reached through it; the scripting
  // calls do not see it.
  if (auto node = existing(path)) node->error = error;
}

void FakePlatform::denyListing(const std::u16string& path) {
  // Refuses the listing alone: lookup does not consult this mark, so entries below the folder can
  // still be reached by name.
  if (auto node = existing(path)) node->listingDenied = true;
}

bool FakePlatform::exists(const std::u16string& path) const { return existing(path) != nullptr; }

std::uint32_t FakePlatform::attributesOf(const std::u16string& path) const {
  auto node = existing(path);
  return node ? node->attributes : kInvalidAttributes;
}

std::string FakePlatform::contentOf(const std::u16string& path) const {
  auto node = existing(path);
  // A missing file and an empty one both give an empty string; exists tells them apart.
  return node ? node->content : std::string();
}

void FakePlatform::setContent(const std::u16string& path, std::string_view content) {
  if (auto node = existing(path)) {
    node->content = std::string(content);
    // A size given earlier by setSize belonged to the old content and goes with it.
    node->reportedSize.reset();
  }
}

void FakePlatform::setCurrent(const std::u16string& path) {
  // A missing folder is made first. The path is still read against the old current folder, as
  // current_ changes below.
  if (!ensure(path, true)) return;
  const Resolved r = resolve(path, true, false);
  current_ = r.display();
  currentLong_ = false;
  // A share has no drive letter, so moving to one leaves the folders remembered for the drives
  // alone.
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
  // A name is matched without regard to case; a new value keeps the variable's place and first
  // spelling.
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

// The result points into environment_, so it must be used before the environment is changed again;
// null means that the variable is not set.
const std::u16string* FakePlatform::env(const std::u16string& name) const {
  const std::u16string key = foldName(name);
  for (const auto& [n, v] : environment_) {
    if (foldName(n) == key) return &v;
  }
  return nullptr;
}

void FakePlatform::failNext(const std::string& call, std::uint32_t error, int times) {
  // Replaces an earlier script for the same call. With `times` 2 the next two calls fail and the
  // third succeeds; with 0 or less the count never runs down and the call keeps failing.
  failures_[call] = {error, times};
}

int FakePlatform::callCount(std::string_view call) const {
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.name == call; }));
}

// Records the call before it looks for a scripted failure, so callCount includes failed calls. The
// lock covers both the record and the countdown, as calls may come from several threads.
Status FakePlatform::enter(const char* name, const std::u16string& argument) {
  std::lock_guard lock(mutex_);
  calls_.push_back(Call{name, argument});
  auto it = failures_.find(name);
  if (it == failures_.end()) return Status::success();
  // Copied first, because erasing the entry below ends its life.
  const std::uint32_t error = it->second.first;
  if (it->second.second > 0 && --it->second.second == 0) failures_.erase(it);
  return Status::failure(error);
}

std::u16string FakePlatform::seen(const std::u16string& text) {
  // Without wide calls the text goes to narrow and back, so a path or name is seen as it comes out
  // of that conversion.
  return wide() ? text : fromNarrow(toNarrow(text));
}

// --- Paths -------------------------------------------------------------------------------

FakePlatform::Resolved FakePlatform::resolve(const std::u16string& path, bool longForms,
                                             bool limitLength) const {
  Resolved r;
  std::u16string p = path;
  if (p.starts_with(u"\\\\?\\")) {
    if (!longForms) return failed(kErrorPathNotFound);
    r.longForm = true;
    // "\\?\UNC\srv\share\x" becomes "\\srv\share\x", and "\\?\C:\x" becomes "C:\x". From here on
    // r.longForm alone remembers the prefix. "/" is turned into a separator in plain paths only.
    p = p.starts_with(u"\\\\?\\UNC\\") ? u"\\\\" + p.substr(8) : p.substr(4);
  } else {
    std::replace(p.begin(), p.end(), u'/', u'\\');
  }
  std::u16string rest;
  if (p.starts_with(u"\\\\")) {
    // For "\\srv\share\c.txt" the head is "\\srv\share" and the rest "\c.txt". "\\srv" names no
    // share and fails, as does an empty server or share name.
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
    // "C:x" starts from the folder remembered for C: when that is "C:\data", the rest becomes
    // "\data\x". "C:" alone gives the remembered folder itself.
    if (!rest.starts_with(u'\\') && !r.longForm) {
      auto it = driveFolders_.find(r.head[0]);
      const std::u16string base = it == driveFolders_.end() ? r.head + u"\\" : it->second;
      rest = base.substr(2) + u'\\' + rest;
    }
  } else if (r.longForm) {
    // A long form has to name a drive or a share. This test comes before the two below, which
    // would read the text against the current folder.
    return failed(kErrorPathNotFound);
  } else if (p.starts_with(u'\\')) {
    r.head = resolve(current_, true, false).head;
    rest = p;
  } else {
    // current_ is absolute, so the second pass takes one of the branches above and goes no deeper.
    // An empty path ends up as the current folder.
    return resolve(current_ + u'\\' + p, longForms, limitLength);
  }
  for (const auto& piece : splitPieces(rest)) {
    if (piece.empty()) continue;
    // In the long form "." and ".." are ordinary names. In the plain form ".." at the root stays
    // there: "C:\..\a" is "C:\a".
    if (!r.longForm && piece == u".") continue;
    if (!r.longForm && piece == u"..") {
      if (!r.segments.empty()) r.segments.pop_back();
      continue;
    }
    r.segments.push_back(piece);
  }
  // Measured after the current folder is added and the dots are gone, so a short relative path can
  // still be too long.
  if (limitLength && !r.longForm && r.display().size() >= kMaxPlainPath) {
    return failed(kErrorPathNotFound);
  }
  return r;
}

std::shared_ptr<FakePlatform::Node> FakePlatform::rootOf(const std::u16string& head) const {
  // A head of two characters is a drive, already in upper case from resolve; a longer one is a
  // share, whose key is folded.
  if (head.size() == 2) {
    auto it = drives_.find(head[0]);
    return it == drives_.end() ? nullptr : it->second;
  }
  auto it = shares_.find(foldName(head));
  return it == shares_.end() ? nullptr : it->second;
}

// Walks from the root to the entry a platform call names. On success `node` is the entry itself, a
// link not followed, so attributes and deleting act on the link; listFolder and finalPath follow
// it themselves. On an error `node` stays null and must not be used.
FakePlatform::Lookup FakePlatform::lookup(const std::u16string& path) const {
  Lookup l;
  l.path = resolve(path, wide());
  if ((l.error = l.path.error) != 0) return l;
  std::shared_ptr<Node> node = rootOf(l.path.head);
  if (!node) {
    l.error = kErrorPathNotFound;
    return l;
  }
  const auto& segments = l.path.segments;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    // An error on a folder blocks everything below it. It is tested before the link step, so for a
    // link its own error counts here.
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
      // With "C:\data" present and "x" missing, "C:\data\x" is a file not found, with `parent` set
      // to "data", while "C:\data\x\y" is a path not found. In that second case `parent` may still
      // hold a folder passed earlier, so it says nothing.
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

std::uint32_t FakePlatform::platformId() {
  // Only recorded: this call returns no status, so a scripted failure has no effect on its answer.
  enter("platformId");
  return platformId_;
}

// --- Listing -----------------------------------------------------------------------------

void fillEntry(const FakePlatform::Node& node, const std::u16string& name, FolderEntry* entry) {
  // A link shows its own name and attributes but the times, size and identity of its target. The
  // identity is the one listFolder gives for the target, so both ways to a folder can be
  // recognised as one.
  const FakePlatform::Node& target = node.link ? *node.link : node;
  *entry = FolderEntry{};
  entry->attributes = node.attributes;
  entry->creationTime = target.creation;
  entry->lastAccessTime = target.lastAccess;
  entry->lastWriteTime = target.lastWrite;
  entry->size = target.isFolder() ? 0 : target.size();
  entry->name = name;
  entry->id = FileIdentity{1, target.id, true};
}

namespace {

// The set of entries and their names are fixed at the opening, while sizes, times and attributes
// are read as each entry is given. The shared pointers keep an entry readable even if it is
// deleted meanwhile.
class FakeListing final : public FolderListing, FakeObject {
 public:
  using Entries = std::vector<std::pair<std::shared_ptr<FakePlatform::Node>, std::u16string>>;
  FakeListing(FakePlatform& fake, Entries entries, FileIdentity folder)
      : FolderListing(folder), FakeObject(fake), entries_(std::move(entries)) {}

  // The first entry comes with the opening, as FindFirstFile gives it.
  bool next(FolderEntry* entry) override {
    // A listing of three entries records two "next" calls, and reaching the end records none.
    // After a scripted failure the position jumps to the end, so later calls return false without
    // being recorded.
    if (next_ > 0 && next_ < entries_.size()) {
      const Status status = fake().enter("next");
      if (!status.ok()) {
        end(status);
        next_ = entries_.size();
      }
    }
    if (next_ >= entries_.size()) return false;
    const auto& [node, name] = entries_[next_++];
    fillEntry(*node, name, entry);
    return true;
  }

 private:
  Entries entries_;
  std::size_t next_ = 0;
};

}  // namespace

Status FakePlatform::listFolder(const std::u16string& folder,
                                std::unique_ptr<FolderListing>* listing) {
  // `folder` must end in a separator, since the star is put straight after it; the recorded
  // argument is the search text, such as "C:\data\*".
  const std::u16string search = seen(folder + u"*");
  Status status = enter("listFolder", search);
  if (!status.ok()) return status;
  Lookup l = lookup(search.substr(0, search.size() - 1));
  if (l.error == 0 && l.node->link) l.node = l.node->link;
  if (l.error == 0 && !l.node->isFolder()) l.error = kErrorPathNotFound;
  if (l.error == 0 && l.node->listingDenied) l.error = kErrorAccessDenied;
  if (l.error != 0) {
    // A missing folder is reported as a path not found, which keeps it apart from the empty root's
    // file not found below.
    return Status::failure(l.error == kErrorFileNotFound ? kErrorPathNotFound : l.error);
  }
  FakeListing::Entries entries;
  // Roots have no dot entries. Elsewhere both dots show the listed folder's own node, ".."
  // included.
  if (l.node->parent != nullptr) {
    for (const char16_t* dots : {u".", u".."}) entries.emplace_back(l.node, dots);
  }
  for (const auto& child : l.node->children) entries.emplace_back(child, seen(child->name));
  // An empty drive root has no entry at all, not even a dot.
  if (entries.empty()) return Status::failure(kErrorFileNotFound);
  *listing =
      std::make_unique<FakeListing>(*this, std::move(entries), FileIdentity{1, l.node->id, true});
  return Status::success();
}

Status FakePlatform::finalPath(const std::u16string& path, std::u16string* resolved) {
  const std::u16string given = seen(path);
  Status status = enter("finalPath", given);
  if (!status.ok()) return status;
  if (!wide()) return Status::failure(kErrorCallNotImplemented);
  const Lookup l = lookup(given);
  if (l.error != 0) return Status::failure(l.error);
  std::shared_ptr<Node> node = l.node;
  while (node->link) node = node->link;
  std::u16string rest;
  const Node* top = node.get();
  // Builds the path backwards, "\a.txt" and then "\data\a.txt", in the spelling stored in the
  // nodes rather than the caller's. `top` ends at the root, which has no name and is found below
  // by its address.
  for (; top->parent != nullptr; top = top->parent) rest = u"\\" + top->name + rest;
  std::u16string head;
  for (const auto& [letter, root] : drives_) {
    if (root.get() == top) head = std::u16string{letter, u':'};
  }
  for (const auto& [share, root] : shares_) {
    // The key is the folded share name, so a share comes back in small letters whatever its
    // spelling in `path`.
    if (root.get() == top) head = share;
  }
  if (rest.empty()) rest = u"\\";
  *resolved =
      (head.starts_with(u"\\\\") ? u"\\\\?\\UNC" + head.substr(1) : u"\\\\?\\" + head) + rest;
  return Status::success();
}

// --- Current folder, attributes, deleting ---------------------------------------------------

Status FakePlatform::currentFolder(std::u16string* folder) {
  Status status = enter("currentFolder");
  if (!status.ok()) return status;
  // The folder is given back in the form it was set in: the long prefix returns if
  // setCurrentFolder was given a long path.
  const std::u16string text =
      wide() && currentLong_ ? (current_.starts_with(u"\\\\") ? u"\\\\?\\UNC" + current_.substr(1)
                                                              : u"\\\\?\\" + current_)
                             : current_;
  *folder = seen(text);
  return Status::success();
}

Status FakePlatform::setCurrentFolder(const std::u16string& path) {
  const std::u16string given = seen(path);
  Status status = enter("setCurrentFolder", given);
  if (!status.ok()) return status;
  std::u16string target = given;
  if (given.size() == 2 && isLetter(given[0]) && given[1] == u':') {
    // A drive alone: that drive's remembered folder, or its root when that is gone.
    const char16_t letter = upper(given[0]);
    if (drives_.count(letter) == 0) return Status::failure(kErrorPathNotFound);
    target = driveFolder(letter);
    const Lookup l = lookup(target);
    // The error is tested first, since `node` is null when there is one.
    if (l.error != 0 || !l.node->isFolder()) target = std::u16string{letter, u':', u'\\'};
  }
  const Lookup l = lookup(target);
  if (l.error != 0) return Status::failure(l.error);
  if (!l.node->isFolder()) return Status::failure(kErrorDirectory);
  // State changes only after the checks have passed, so a failed call leaves the current folder as
  // it was.
  current_ = l.path.display();
  currentLong_ = l.path.longForm;
  if (l.path.head.size() == 2) driveFolders_[l.path.head[0]] = current_;
  return Status::success();
}

Status FakePlatform::attributes(const std::u16string& path, std::uint32_t* attributes) {
  *attributes = kInvalidAttributes;
  const std::u16string given = seen(path);
  Status status = enter("attributes", given);
  if (!status.ok()) return status;
  const Lookup l = lookup(given);
  if (l.error != 0) return Status::failure(l.error);
  *attributes = l.node->attributes;
  return Status::success(leftCode_);
}

Status FakePlatform::setAttributes(const std::u16string& path, std::uint32_t attributes) {
  const std::u16string given = seen(path);
  Status status = enter("setAttributes", given);
  if (!status.ok()) return status;
  const Lookup l = lookup(given);
  if (l.error != 0) return Status::failure(l.error);
  // The folder and link bits are the entry's own; "normal" only stands alone.
  const std::uint32_t kept = l.node->attributes & (kAttrDirectory | kAttrReparsePoint);
  // Directory and reparse bits in the request are ignored: asking for read-only and directory on a
  // file sets read-only alone. A file left with no bits becomes normal, while a folder still has
  // its directory bit.
  std::uint32_t value = (attributes & ~(kAttrDirectory | kAttrNormal | kAttrReparsePoint)) | kept;
  if (value == 0) value = kAttrNormal;
  l.node->attributes = value;
  return Status::success();
}

Status FakePlatform::deleteFile(const std::u16string& path) {
  const std::u16string given = seen(path);
  Status status = enter("deleteFile", given);
  if (!status.ok()) return status;
  const Lookup l = lookup(given);
  if (l.error != 0) return Status::failure(l.error);
  if (l.node->isFolder() || (l.node->attributes & kAttrReadOnly) != 0) {
    return Status::failure(kErrorAccessDenied);
  }
  // `parent` is the folder reached after any link step, so its children are the list that holds
  // the node.
  std::erase(l.parent->children, l.node);
  return Status::success();
}

Status FakePlatform::removeFolder(const std::u16string& path) {
  const std::u16string given = seen(path);
  Status status = enter("removeFolder", given);
  if (!status.ok()) return status;
  const Lookup l = lookup(given);
  if (l.error != 0) return Status::failure(l.error);
  // A link is refused here although it is a folder, so its target cannot be emptied or removed
  // through it.
  if (!l.node->isFolder() || (l.node->attributes & kAttrReparsePoint) != 0) {
    return Status::failure(kErrorDirectory);
  }
  if (!l.node->children.empty()) return Status::failure(kErrorDirNotEmpty);
  std::erase(l.parent->children, l.node);
  return Status::success();
}

}  // namespace twinnow::testing
