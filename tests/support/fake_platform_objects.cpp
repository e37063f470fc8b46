// FakePlatform: environment, files opened for reading, mappings and views, privileges, modules
// and the text files of the text-file slot.

#include <algorithm>
#include <cstring>

#include "support/fake_platform.h"
#include "support/fake_platform_nodes.h"

namespace twinnow::testing {

namespace {

// Serves the scripted machine's files, mappings, views, modules and environment from memory. A
// platform call that can fail passes through enter first, so it is logged and can be made to fail
// before its path or name is checked. Opening a path then looks the entry up and wraps it in an
// object that shares ownership of the node, so an object keeps working on its entry even after the
// folder tree lets go of it. Mappings come from open files and views from mappings. Open views are
// registered with the fake, and guardViewRead consults that register. Each object calls back into
// the fake when destroyed, so the fake must outlive them all.
const char* const kPrivileges[] = {"sebackupprivilege", "serestoreprivilege", "sedebugprivilege"};

// Folds A to Z only and leaves other bytes alone, so keys do not depend on the locale.
std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The module's own name, lower-case, from a bare name or a path.
std::string moduleKey(const std::string& name) {
  // Either slash ends the folder part, so "C:\Sys\Kernel32.DLL" gives "kernel32.dll". No extension
  // is added to a name that lacks one.
  const std::size_t cut = name.find_last_of("\\/");
  return lowerAscii(cut == std::string::npos ? name : name.substr(cut + 1));
}

}  // namespace

// A mapped view: a copy of the bytes it shows and where they came from.
class FakePlatform::View final : public MappedView, FakeObject {
 public:
  // The moved vector keeps its buffer, so the view's address stays valid.
  View(FakePlatform& fake, std::vector<char>&& bytes, std::shared_ptr<Node> node,
       std::uint64_t offset)
      : MappedView(bytes.data(), static_cast<std::uint32_t>(bytes.size())),
        FakeObject(fake),
        bytes_(std::move(bytes)),
        node_(std::move(node)),
        offset_(offset) {
    // Registered last, when node_ and offset_ are set, because a guardViewRead on another thread
    // may call lost() as soon as the view is in the set.
    fake.viewOpened(this);
  }
  // Leaves the set while the members are still alive, so guardViewRead cannot meet a
  // half-destroyed view.
  ~View() override { fake().viewClosed(this); }

  // True when the file shrank under the view, so reading it would fault on lost pages.
  bool lost() const { return node_->size() < offset_ + bytes_.size(); }

 private:
  // The base class points into this buffer, so it must not be resized or replaced while the view
  // lives. It is a snapshot: later changes to the file's content do not show in it.
  std::vector<char> bytes_;
  std::shared_ptr<Node> node_;
  std::uint64_t offset_;
};

namespace {

// The size is fixed when the mapping is made, while the content is read from the node at each
// view. A file changed in between therefore shows its new bytes within the old bounds.
class FakeMapping final : public FileMapping, FakeObject {
 public:
  FakeMapping(FakePlatform& fake, std::shared_ptr<FakePlatform::Node> node, std::uint64_t size)
      : FakeObject(fake), node_(std::move(node)), size_(size) {}

  Status view(std::uint64_t offset, std::uint32_t length,
              std::unique_ptr<MappedView>* view) override {
    Status status = fake().enter("view");
    if (!status.ok()) return status;
    const std::uint32_t granularity = fake().granularity();
    // The offset must be a multiple of the granularity: with 65536, offset 65536 passes and 4096
    // fails. A scripted granularity of 0 turns the check off and avoids a division by zero.
    if (granularity != 0 && offset % granularity != 0) {
      return Status::failure(kErrorMappedAlignment);
    }
    // Length 0 means up to the end of the mapping: with size 100000 and offset 65536 the view gets
    // 34464 bytes. At or past the end this gives 0, which the next check refuses.
    const std::uint64_t bytes = length != 0 ? length : (offset < size_ ? size_ - offset : 0);
    if (bytes == 0 || offset + bytes > size_) return Status::failure(kErrorAccessDenied);
    // Zero-filled first, because a scripted size can exceed the stored content. Only the part that
    // has content is copied over, and the rest stays zero.
    std::vector<char> copy(bytes, '\0');
    const std::string& content = node_->content;
    if (offset < content.size()) {
      std::memcpy(copy.data(), content.data() + offset,
                  std::min<std::uint64_t>(bytes, content.size() - offset));
    }
    *view = std::make_unique<FakePlatform::View>(fake(), std::move(copy), node_, offset);
    return Status::success();
  }

 private:
  std::shared_ptr<FakePlatform::Node> node_;
  std::uint64_t size_;
};

// Copies what is left of `content` from `position` on, at most `size` bytes, and moves on.
std::int64_t copyOut(const std::string& content, std::uint64_t& position, char* buffer,
                     std::int64_t size) {
  // A position past the end, left by readAt or by a file that shrank, counts as nothing left
  // instead of wrapping round. With 10 bytes of content, position 8 and size 5, 2 bytes are copied
  // and the position becomes 10; the next call copies 0, which is how the end of the file shows.
  const std::uint64_t left = position < content.size() ? content.size() - position : 0;
  const auto n = std::min<std::uint64_t>(size < 0 ? 0 : static_cast<std::uint64_t>(size), left);
  // The buffer may be null when nothing is to be copied, and memcpy must not be given a null
  // pointer even for zero bytes.
  if (n > 0) std::memcpy(buffer, content.data() + position, n);
  position += n;
  return static_cast<std::int64_t>(n);
}

// Also stands for an opened folder, since openFile does not refuse one; size and map therefore
// check for it themselves.
class FakeFile final : public ReadableFile, FakeObject {
 public:
  FakeFile(FakePlatform& fake, std::shared_ptr<FakePlatform::Node> node)
      : FakeObject(fake), node_(std::move(node)) {}

  Status size(std::uint64_t* size) override {
    Status status = fake().enter("size");
    if (!status.ok()) return status;
    *size = node_->isFolder() ? 0 : node_->size();
    return Status::success();
  }

  Status read(char* buffer, std::int64_t size, std::int64_t* count) override {
    Status status = fake().enter("read");
    if (!status.ok()) return status;
    *count = copyOut(node_->content, position_, buffer, size);
    return Status::success();
  }

  Status readAt(std::uint64_t offset, char* buffer, std::int64_t size,
                std::int64_t* count) override {
    Status status = fake().enter("readAt");
    if (!status.ok()) return status;
    // Moves the position shared with read, so a following read goes on from the end of this one.
    position_ = offset;
    *count = copyOut(node_->content, position_, buffer, size);
    return Status::success();
  }

  Status map(std::uint64_t size, std::unique_ptr<FileMapping>* mapping) override {
    Status status = fake().enter("map");
    if (!status.ok()) return status;
    if (node_->isFolder()) return Status::failure(kErrorAccessDenied);
    // Size 0 asks for the whole file as it is now. If that is empty too, the mapping fails, as
    // Windows cannot map an empty file.
    if (size == 0) size = node_->size();
    if (size == 0) return Status::failure(kErrorFileInvalid);
    *mapping = std::make_unique<FakeMapping>(fake(), node_, size);
    return Status::success();
  }

  Status status(FileStatus* status) override {
    // Logged and failed under the same name as the query by path, so a failure scripted for
    // "fileStatus" can hit either.
    Status entered = fake().enter("fileStatus");
    if (!entered.ok()) return entered;
    fillStatus(*node_, status);
    return Status::success();
  }

 private:
  std::shared_ptr<FakePlatform::Node> node_;
  std::uint64_t position_ = 0;
};

// Works in one direction only: reads_ allows read and refuses write, and the reverse when it is
// false.
class FakeByteFile final : public ByteFile, FakeObject {
 public:
  FakeByteFile(FakePlatform& fake, std::shared_ptr<FakePlatform::Node> node, bool reads,
               std::uint64_t position)
      : FakeObject(fake), node_(std::move(node)), reads_(reads), position_(position) {}

  Status read(char* buffer, std::int64_t size, std::int64_t* count) override {
    Status status = fake().enter("read");
    if (!status.ok()) return status;
    if (!reads_ || size < 0) return Status::failure(kErrorAccessDenied);
    *count = copyOut(node_->content, position_, buffer, size);
    return Status::success();
  }

  Status write(const char* data, std::int64_t size) override {
    Status status = fake().enter("write");
    if (!status.ok()) return status;
    if (reads_ || size < 0) return Status::failure(kErrorAccessDenied);
    std::string& content = node_->content;
    // Grows the content before replacing, since replace throws when the position lies past the
    // end. If the file shrank to 4 bytes under a writer at position 10, writing 3 bytes makes it
    // 13 long, with zeros in bytes 4 to 9. Bytes beyond the written range are kept.
    if (content.size() < position_ + size) content.resize(position_ + size);
    content.replace(position_, size, data, size);
    position_ += size;
    return Status::success();
  }

  // Nothing is buffered, as write changes the node at once; the call exists to be logged or
  // failed.
  Status flush() override { return fake().enter("flush"); }

 private:
  std::shared_ptr<FakePlatform::Node> node_;
  bool reads_;
  std::uint64_t position_;
};

// Holds its own copy of the routines, so adding the module again does not change one already
// loaded.
class FakeModule final : public LoadedModule, FakeObject {
 public:
  FakeModule(FakePlatform& fake, std::map<std::string, void*> routines)
      : FakeObject(fake), routines_(std::move(routines)) {}

  void* routine(const char* name) override {
    // Called for the log; the result cannot be passed on through a pointer, so a scripted failure
    // does not alter what is returned. The lookup below is case-sensitive, unlike module names.
    fake().enter("routine", fake().fromNarrow(name));
    auto it = routines_.find(name);
    return it == routines_.end() ? nullptr : it->second;
  }

 private:
  std::map<std::string, void*> routines_;
};

}  // namespace

// --- Environment -------------------------------------------------------------------------

std::u16string FakePlatform::expand(const std::u16string& source, bool& ok) const {
  std::u16string result;
  std::size_t i = 0;
  while (i < source.size()) {
    // Each round copies the text before the next "%", then handles one reference. Inserted values
    // are not scanned again, so a "%" inside a value stays as it is.
    const std::size_t open = source.find(u'%', i);
    if (open == std::u16string::npos) {
      result.append(source, i);
      break;
    }
    result.append(source, i, open - i);
    const std::size_t close = source.find(u'%', open + 1);
    // A "%" without a partner is ordinary text, copied with everything after it.
    if (close == std::u16string::npos) {
      result.append(source, open);
      break;
    }
    const std::u16string name = source.substr(open + 1, close - open - 1);
    const std::u16string* value = name.empty() ? nullptr : env(name);
    if (value != nullptr) {
      result += *value;
      i = close + 1;
    } else {
      // Kept as written; the closing "%" may open the next reference, as on Windows.
      result.append(source, open, close - open);
      // Going on from the closing "%" rather than past it lets it start a reference. With A unset
      // and B set to "x", "%A%B%" first yields "%A", then reads "%B%" and ends as "%Ax". The index
      // still advances, as close lies after open.
      i = close;
    }
  }
  // The extra unit is the NUL: 32766 units of text still fit, 32767 do not.
  ok = result.size() + 1 <= kMaxExpansion;
  return result;
}

Status FakePlatform::expandEnvironment(const std::u16string& text, std::uint32_t* room,
                                       std::u16string* expanded) {
  const std::u16string given = seen(text);
  Status status = enter("expandEnvironment", given);
  if (!status.ok()) return status;
  bool ok = false;
  // Converted a second time because variable values can hold characters that the given text did
  // not, and on the 9x family these must come out as "?" too.
  const std::u16string result = seen(expand(given, ok));
  if (!ok) return Status::failure(kErrorInvalidParameter);
  *room = static_cast<std::uint32_t>(result.size() + 1);
  *expanded = result;
  return Status::success();
}

Status FakePlatform::setEnvironmentVariable(const std::u16string& name,
                                            const std::u16string& value) {
  Status status = enter("setEnvironmentVariable", seen(name));
  if (!status.ok()) return status;
  // "=" separates name from value in an environment block, so it cannot be part of a name set
  // here.
  if (name.empty() || name.find(u'=') != std::u16string::npos) {
    return Status::failure(kErrorInvalidParameter);
  }
  setEnv(seen(name), seen(value));
  return Status::success();
}

// --- Files and mappings ------------------------------------------------------------------

Status FakePlatform::openListedFile(const std::u16string& path,
                                    std::unique_ptr<ReadableFile>* file) {
  // Shares the work of openForReading but passes its own name, so tests can count or fail the two
  // separately.
  return openFile("openListedFile", path, file);
}

Status FakePlatform::openForReading(const std::u16string& path,
                                    std::unique_ptr<ReadableFile>* file) {
  return openFile("openForReading", path, file);
}

Status FakePlatform::openForComparing(const std::u16string& path,
                                      std::unique_ptr<ReadableFile>* file) {
  const std::u16string given = seen(path);
  Status status = enter("openForComparing", given);
  if (!status.ok()) return status;
  const Lookup l = lookup(given);
  if (l.error != 0) return Status::failure(l.error);
  // Follows a link to its target before the folder check, which openFile does not do.
  const std::shared_ptr<Node> node = l.node->link ? l.node->link : l.node;
  if (node->isFolder()) return Status::failure(kErrorAccessDenied);
  *file = openNode(node);
  return Status::success();
}

// Starts from the entry itself, with no path lookup and no log entry, so it also works for an
// entry that no path leads to any more.
std::unique_ptr<ReadableFile> FakePlatform::openNode(std::shared_ptr<Node> node) {
  return std::make_unique<FakeFile>(*this, std::move(node));
}

Status FakePlatform::openFile(const char* call, const std::u16string& path,
                              std::unique_ptr<ReadableFile>* file) {
  const std::u16string given = seen(path);
  Status status = enter(call, given);
  if (!status.ok()) return status;
  const Lookup l = lookup(given);
  if (l.error != 0) return Status::failure(l.error);
  *file = std::make_unique<FakeFile>(*this, l.node);
  return Status::success();
}

std::uint32_t FakePlatform::allocationGranularity() {
  // Logged only; the granularity is returned whatever enter says.
  enter("allocationGranularity");
  return granularity_;
}

Status FakePlatform::guardViewRead(const std::function<void()>& readView) {
  Status status = enter("guardViewRead");
  if (!status.ok()) return status;
  {
    // The lock covers the check alone. Holding it during readView would deadlock if the callback
    // opened or closed a view, since both take the same non-recursive mutex.
    std::lock_guard lock(mutex_);
    for (const View* view : views_) {
      // One lost view fails the call, whichever view the callback would read, and the callback is
      // then not run. A 100-byte view at offset 0 is lost once its file is cut to 60 bytes.
      if (view->lost()) return Status::failure(kErrorFileInvalid);
    }
  }
  readView();
  return Status::success();
}

Status FakePlatform::openBytes(const std::u16string& path, OpenMode mode,
                               std::unique_ptr<ByteFile>* file) {
  const std::u16string given = seen(path);
  Status status = enter("openBytes", given);
  if (!status.ok()) return status;
  if (given.empty()) return Status::failure(kErrorInvalidParameter);
  Lookup l = lookup(given);
  // A missing file is created only for writing or appending, and only when its folder was found;
  // otherwise the lookup's error is returned below.
  if (l.error == kErrorFileNotFound && mode != OpenMode::kRead && l.parent) {
    auto node = std::make_shared<Node>();
    node->name = l.path.segments.back();
    node->id = nextNodeId_++;
    // A plain pointer, because the parent owns its children; a shared one here would form a cycle
    // that is never freed.
    node->parent = l.parent.get();
    l.parent->children.push_back(node);
    l.node = node;
  } else if (l.error != 0) {
    return Status::failure(l.error);
  } else if (l.node->isFolder() ||
             (mode != OpenMode::kRead && (l.node->attributes & kAttrReadOnly) != 0)) {
    // Folders are refused in every mode, read-only files only when they would be changed.
    return Status::failure(kErrorAccessDenied);
  } else if (mode == OpenMode::kWrite) {
    l.node->content.clear();
    // A scripted size would otherwise outlive the content it described and be reported for the
    // emptied file.
    l.node->reportedSize.reset();
  }
  // Appending starts at the end of the stored content, not at a scripted size. The position is
  // taken once, at the open.
  const std::uint64_t position = mode == OpenMode::kAppend ? l.node->content.size() : 0;
  *file = std::make_unique<FakeByteFile>(*this, l.node, mode == OpenMode::kRead, position);
  return Status::success();
}

// --- Privileges and modules ----------------------------------------------------------------

Status FakePlatform::adjustPrivilege(const std::string& name, std::uint32_t attributes) {
  Status status = enter("adjustPrivilege", fromNarrow(name));
  if (!status.ok()) return status;
  const std::string key = lowerAscii(name);
  // The listed names are lower-case, so the key must be folded before the search. Any other name
  // fails and records nothing.
  if (std::find(std::begin(kPrivileges), std::end(kPrivileges), key) == std::end(kPrivileges)) {
    return Status::failure(kErrorNoSuchPrivilege);
  }
  privileges_[key] = attributes;
  return Status::success();
}

std::int64_t FakePlatform::privilegeAttributes(const std::string& name) const {
  auto it = privileges_.find(lowerAscii(name));
  return it == privileges_.end() ? -1 : it->second;
}

void FakePlatform::addModule(const std::string& name, std::map<std::string, void*> routines) {
  // Keyed by the whole name, while lookups drop the folder part, so a module must be added by its
  // bare name to be found. Adding it again replaces its routines.
  modules_[lowerAscii(name)] = std::move(routines);
}

Status FakePlatform::findModule(const std::string& name) {
  Status status = enter("findModule", fromNarrow(name));
  if (!status.ok()) return status;
  // Only answers whether the module is there; unlike loadModule it creates no object, so it leaves
  // nothing open.
  return modules_.count(moduleKey(name)) != 0 ? Status::success()
                                              : Status::failure(kErrorModNotFound);
}

Status FakePlatform::loadModule(const std::string& name, std::unique_ptr<LoadedModule>* module) {
  Status status = enter("loadModule", fromNarrow(name));
  if (!status.ok()) return status;
  auto it = modules_.find(moduleKey(name));
  if (it == modules_.end()) return Status::failure(kErrorModNotFound);
  *module = std::make_unique<FakeModule>(*this, it->second);
  return Status::success();
}

std::u16string FakePlatform::moduleFileName() {
  enter("moduleFileName");
  return moduleFileName_;
}

// --- Narrow texts: Latin-1 ------------------------------------------------------------------

std::string FakePlatform::toNarrow(const std::u16string& text) {
  std::string narrow;
  narrow.reserve(text.size());
  // Works unit by unit, so a character stored as a surrogate pair becomes two "?".
  for (char16_t c : text) narrow += c <= 0xFF ? static_cast<char>(c) : '?';
  return narrow;
}

std::u16string FakePlatform::fromNarrow(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  // Goes through unsigned char because a signed char would be sign-extended: byte 0xE9 would
  // become 0xFFE9 instead of 0x00E9.
  for (char c : bytes) text += static_cast<char16_t>(static_cast<unsigned char>(c));
  return text;
}

}  // namespace twinnow::testing
