// FakePlatform: environment, current folder, attribute and file routines, handles, mappings,
// privileges, modules and the byte files of the text-file slot.

#include <algorithm>
#include <cstring>

#include "support/fake_platform.h"
#include "support/fake_platform_nodes.h"

namespace twinnow::testing {

namespace {

constexpr std::uint32_t kGenericWrite = 0x40000000;
constexpr std::uint32_t kGenericAll = 0x10000000;
constexpr std::uint32_t kBackupSemantics = 0x02000000;
constexpr std::uint32_t kErrorInvalidAddress = 487;
constexpr std::uint32_t kErrorModNotFound = 126;
constexpr std::uint32_t kErrorProcNotFound = 127;
constexpr std::uint32_t kErrorNoSuchPrivilege = 1313;
constexpr std::uint32_t kErrorEnvVarNotFound = 203;

const std::pair<const char*, std::uint64_t> kPrivileges[] = {
    {"sebackupprivilege", 17}, {"serestoreprivilege", 18}, {"sedebugprivilege", 20}};

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

// --- Where links lead ----------------------------------------------------------------------

std::u16string FakePlatform::finalPath(const std::u16string& path, bool wide) {
  if ((platformId_ & 2u) == 0) {
    lastError_ = kErrorCallNotImplemented;
    return {};
  }
  const Lookup l = lookup(path, wide);
  if (l.error != 0) {
    lastError_ = l.error;
    return {};
  }
  std::shared_ptr<Node> node = l.node;
  while (node->link) node = node->link;
  std::u16string rest;
  const Node* top = node.get();
  for (; top->parent != nullptr; top = top->parent) rest = u"\\" + top->name + rest;
  std::u16string head;
  for (const auto& [letter, root] : drives_) {
    if (root.get() == top) head = std::u16string{letter, u':'};
  }
  for (const auto& [share, root] : shares_) {
    if (root.get() == top) head = share;
  }
  if (rest.empty()) rest = u"\\";
  if (!wide) return head + rest;
  return (head.starts_with(u"\\\\") ? u"\\\\?\\UNC" + head.substr(1) : u"\\\\?\\" + head) + rest;
}

std::u16string FakePlatform::finalPathNameW(const std::u16string& path) {
  log("finalPathNameW", path);
  if (injected("finalPathNameW")) return {};
  return finalPath(path, true);
}

std::string FakePlatform::finalPathNameA(const std::string& path) {
  log("finalPathNameA", fromNarrow(path));
  if (injected("finalPathNameA")) return {};
  return toNarrow(finalPath(fromNarrow(path), false));
}

// --- Environment -------------------------------------------------------------------------

std::u16string FakePlatform::expand(const std::u16string& source, bool& ok) const {
  std::u16string result;
  std::size_t i = 0;
  while (i < source.size()) {
    const std::size_t open = source.find(u'%', i);
    if (open == std::u16string::npos) {
      result.append(source, i);
      break;
    }
    result.append(source, i, open - i);
    const std::size_t close = source.find(u'%', open + 1);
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
      i = close;
    }
  }
  ok = result.size() + 1 <= kMaxExpansion;
  return result;
}

std::uint32_t FakePlatform::expandEnvironmentStringsW(const std::u16string& source,
                                                      std::u16string& buffer, std::uint32_t size) {
  log("expandEnvironmentStringsW", source);
  if (injected("expandEnvironmentStringsW") || wideMissing()) return 0;
  bool ok = false;
  const std::u16string result = expand(source, ok);
  if (!ok) {
    lastError_ = kErrorInvalidParameter;
    return 0;
  }
  const auto needed = static_cast<std::uint32_t>(result.size() + 1);
  buffer = result.substr(0, size >= needed ? result.size() : (size == 0 ? 0 : size - 1));
  return needed;
}

std::uint32_t FakePlatform::expandEnvironmentStringsA(const std::string& source,
                                                      std::string& buffer, std::uint32_t size) {
  log("expandEnvironmentStringsA", fromNarrow(source));
  if (injected("expandEnvironmentStringsA")) return 0;
  bool ok = false;
  const std::string result = toNarrow(expand(fromNarrow(source), ok));
  if (!ok) {
    lastError_ = kErrorInvalidParameter;
    return 0;
  }
  const auto needed = static_cast<std::uint32_t>(result.size() + 1);
  buffer = result.substr(0, size >= needed ? result.size() : (size == 0 ? 0 : size - 1));
  return needed;
}

bool FakePlatform::setEnvironmentVariableW(const std::u16string& name,
                                           const std::u16string& value) {
  log("setEnvironmentVariableW", name);
  if (injected("setEnvironmentVariableW") || wideMissing()) return false;
  if (name.empty() || name.find(u'=') != std::u16string::npos) {
    lastError_ = kErrorInvalidParameter;
    return false;
  }
  setEnv(name, value);
  return true;
}

bool FakePlatform::setEnvironmentVariableA(const std::string& name, const std::string& value) {
  log("setEnvironmentVariableA", fromNarrow(name));
  if (injected("setEnvironmentVariableA")) return false;
  if (name.empty() || name.find('=') != std::string::npos) {
    lastError_ = name.empty() ? kErrorEnvVarNotFound : kErrorInvalidParameter;
    return false;
  }
  setEnv(fromNarrow(name), fromNarrow(value));
  return true;
}

// --- Current folder ----------------------------------------------------------------------

std::uint32_t FakePlatform::getCurrentDirectoryW(std::uint32_t size, std::u16string& buffer) {
  log("getCurrentDirectoryW", u"");
  if (injected("getCurrentDirectoryW") || wideMissing()) return 0;
  const std::u16string text =
      currentLong_ ? (current_.starts_with(u"\\\\") ? u"\\\\?\\UNC" + current_.substr(1)
                                                    : u"\\\\?\\" + current_)
                   : current_;
  const auto length = static_cast<std::uint32_t>(text.size());
  if (size <= length) return length + 1;
  buffer = text;
  return length;
}

std::uint32_t FakePlatform::getCurrentDirectoryA(std::uint32_t size, std::string& buffer) {
  log("getCurrentDirectoryA", u"");
  if (injected("getCurrentDirectoryA")) return 0;
  const std::string text = toNarrow(current_);
  const auto length = static_cast<std::uint32_t>(text.size());
  if (size <= length) return length + 1;
  buffer = text;
  return length;
}

bool FakePlatform::setCurrentDirectoryW(const std::u16string& path) {
  log("setCurrentDirectoryW", path);
  if (injected("setCurrentDirectoryW") || wideMissing()) return false;
  return setCurrent(path, true);
}

bool FakePlatform::setCurrentDirectoryA(const std::string& path) {
  log("setCurrentDirectoryA", fromNarrow(path));
  if (injected("setCurrentDirectoryA")) return false;
  return setCurrent(fromNarrow(path), false);
}

// --- Attributes, deletion, opening ---------------------------------------------------------

std::uint32_t FakePlatform::getFileAttributesW(const std::u16string& path) {
  log("getFileAttributesW", path);
  if (injected("getFileAttributesW") || wideMissing()) return kInvalidAttributes;
  return getAttributes(path, true);
}

std::uint32_t FakePlatform::getFileAttributesA(const std::string& path) {
  log("getFileAttributesA", fromNarrow(path));
  if (injected("getFileAttributesA")) return kInvalidAttributes;
  return getAttributes(fromNarrow(path), false);
}

bool FakePlatform::setFileAttributesW(const std::u16string& path, std::uint32_t attributes) {
  log("setFileAttributesW", path);
  if (injected("setFileAttributesW") || wideMissing()) return false;
  return setAttributes(path, attributes, true);
}

bool FakePlatform::setFileAttributesA(const std::string& path, std::uint32_t attributes) {
  log("setFileAttributesA", fromNarrow(path));
  if (injected("setFileAttributesA")) return false;
  return setAttributes(fromNarrow(path), attributes, false);
}

bool FakePlatform::deleteFileW(const std::u16string& path) {
  log("deleteFileW", path);
  if (injected("deleteFileW") || wideMissing()) return false;
  return remove(path, true);
}

bool FakePlatform::deleteFileA(const std::string& path) {
  log("deleteFileA", fromNarrow(path));
  if (injected("deleteFileA")) return false;
  return remove(fromNarrow(path), false);
}

Handle FakePlatform::create(const std::u16string& path, std::uint32_t access,
                            std::uint32_t disposition, std::uint32_t flags, bool wide) {
  if (disposition < 1 || disposition > 5) {
    lastError_ = kErrorInvalidParameter;
    return kInvalidHandle;
  }
  Lookup l = lookup(path, wide);
  const bool creates = disposition == 1 || disposition == 2 || disposition == 4;
  if (l.error == kErrorFileNotFound && creates && l.parent) {
    auto node = std::make_shared<Node>();
    node->name = l.path.segments.back();
    node->id = nextNodeId_++;
    node->parent = l.parent.get();
    l.parent->children.push_back(node);
    l.node = node;
    l.error = 0;
  } else if (l.error != 0) {
    lastError_ = l.error;
    return kInvalidHandle;
  } else {
    const bool writes = (access & (kGenericWrite | kGenericAll)) != 0;
    std::uint32_t error = 0;
    if (l.node->isFolder() && (flags & kBackupSemantics) == 0) error = kErrorAccessDenied;
    if (disposition == 1) error = kErrorFileExists;
    if (writes && (l.node->attributes & kAttrReadOnly) != 0) error = kErrorAccessDenied;
    if (error != 0) {
      lastError_ = error;
      return kInvalidHandle;
    }
    if ((disposition == 2 || disposition == 5) && !l.node->isFolder()) {
      l.node->content.clear();
      l.node->reportedSize.reset();
    }
  }
  auto file = std::make_unique<Object>();
  file->kind = kFakeFile;
  file->node = l.node;
  return addObject(std::move(file));
}

Handle FakePlatform::createFileW(const std::u16string& path, std::uint32_t access,
                                 std::uint32_t /*shareMode*/, std::uint32_t disposition,
                                 std::uint32_t flags) {
  log("createFileW", path);
  if (injected("createFileW") || wideMissing()) return kInvalidHandle;
  return create(path, access, disposition, flags, true);
}

Handle FakePlatform::createFileA(const std::string& path, std::uint32_t access,
                                 std::uint32_t /*shareMode*/, std::uint32_t disposition,
                                 std::uint32_t flags) {
  log("createFileA", fromNarrow(path));
  if (injected("createFileA")) return kInvalidHandle;
  return create(fromNarrow(path), access, disposition, flags, false);
}

std::uint32_t FakePlatform::getFileSize(Handle file, std::uint32_t* sizeHigh) {
  log("getFileSize", u"");
  Object* object = this->object(file, kFakeFile);
  if (injected("getFileSize") || object == nullptr) return 0xFFFFFFFFu;
  const std::uint64_t size = object->node->isFolder() ? 0 : object->node->size();
  if (sizeHigh != nullptr) *sizeHigh = static_cast<std::uint32_t>(size >> 32);
  return static_cast<std::uint32_t>(size);
}

Handle FakePlatform::addObject(std::unique_ptr<Object> object) {
  const Handle handle = nextHandle_++;
  objects_[handle] = std::move(object);
  return handle;
}

FakePlatform::Object* FakePlatform::object(Handle handle, int kind) {
  auto it = objects_.find(handle);
  if (it == objects_.end() || it->second->kind != kind) {
    lastError_ = kErrorInvalidHandle;
    return nullptr;
  }
  return it->second.get();
}

bool FakePlatform::closeHandle(Handle handle) {
  log("closeHandle", u"");
  if (injected("closeHandle")) return false;
  auto it = objects_.find(handle);
  // Enumerations end with findClose and modules with freeLibrary, never here.
  if (it == objects_.end() || it->second->kind == kFakeFind || it->second->kind == kFakeModule) {
    lastError_ = kErrorInvalidHandle;
    return false;
  }
  objects_.erase(it);
  return true;
}

std::size_t FakePlatform::openHandles() const { return objects_.size(); }

// --- Mapping -----------------------------------------------------------------------------

Handle FakePlatform::createFileMappingA(Handle file, std::uint32_t /*protect*/,
                                        std::uint32_t sizeHigh, std::uint32_t sizeLow) {
  log("createFileMappingA", u"");
  if (injected("createFileMappingA")) return 0;
  Object* source = object(file, kFakeFile);
  if (source == nullptr) return 0;
  if (source->node->isFolder()) {
    lastError_ = kErrorAccessDenied;
    return 0;
  }
  std::uint64_t size = (static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow;
  if (size == 0) size = source->node->size();
  if (size == 0) {
    lastError_ = kErrorFileInvalid;
    return 0;
  }
  auto mapping = std::make_unique<Object>();
  mapping->kind = kFakeMapping;
  mapping->node = source->node;
  mapping->mapSize = size;
  return addObject(std::move(mapping));
}

const void* FakePlatform::mapViewOfFile(Handle mapping, std::uint32_t /*access*/,
                                        std::uint32_t offsetHigh, std::uint32_t offsetLow,
                                        std::uint32_t length) {
  log("mapViewOfFile", u"");
  if (injected("mapViewOfFile")) return nullptr;
  Object* map = object(mapping, kFakeMapping);
  if (map == nullptr) return nullptr;
  const std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
  if (granularity_ != 0 && offset % granularity_ != 0) {
    lastError_ = kErrorMappedAlignment;
    return nullptr;
  }
  const std::uint64_t bytes =
      length != 0 ? length : (offset < map->mapSize ? map->mapSize - offset : 0);
  if (bytes == 0 || offset + bytes > map->mapSize) {
    lastError_ = kErrorAccessDenied;
    return nullptr;
  }
  auto view = std::make_unique<View>();
  view->bytes.assign(bytes, '\0');
  view->node = map->node;
  view->offset = offset;
  const std::string& content = map->node->content;
  if (offset < content.size()) {
    std::memcpy(view->bytes.data(), content.data() + offset,
                std::min<std::uint64_t>(bytes, content.size() - offset));
  }
  const void* address = view->bytes.data();
  views_[address] = std::move(view);
  return address;
}

bool FakePlatform::unmapViewOfFile(const void* view) {
  log("unmapViewOfFile", u"");
  if (injected("unmapViewOfFile") || views_.erase(view) == 0) {
    if (lastError_ == 0) lastError_ = kErrorInvalidAddress;
    return false;
  }
  return true;
}

std::uint32_t FakePlatform::allocationGranularity() {
  log("allocationGranularity", u"");
  return granularity_;
}

bool FakePlatform::guardViewAccess(const std::function<void()>& readView) {
  log("guardViewAccess", u"");
  if (injected("guardViewAccess")) return false;
  // A file that shrank under one of its views would fault on the lost pages.
  for (const auto& [address, view] : views_) {
    if (view->node->size() < view->offset + view->bytes.size()) return false;
  }
  readView();
  return true;
}

// --- Privileges and modules ----------------------------------------------------------------

bool FakePlatform::openProcessToken(std::uint32_t /*access*/, Handle& token) {
  log("openProcessToken", u"");
  if (injected("openProcessToken")) return false;
  auto object = std::make_unique<Object>();
  object->kind = kFakeToken;
  token = addObject(std::move(object));
  return true;
}

bool FakePlatform::lookupPrivilegeValueA(const std::string& name, std::uint64_t& luid) {
  log("lookupPrivilegeValueA", fromNarrow(name));
  if (injected("lookupPrivilegeValueA")) return false;
  for (const auto& [known, value] : kPrivileges) {
    if (lowerAscii(name) == known) {
      luid = value;
      return true;
    }
  }
  lastError_ = kErrorNoSuchPrivilege;
  return false;
}

bool FakePlatform::adjustTokenPrivileges(Handle token, std::uint64_t luid,
                                         std::uint32_t attributes) {
  log("adjustTokenPrivileges", u"");
  if (injected("adjustTokenPrivileges") || object(token, kFakeToken) == nullptr) return false;
  privileges_[luid] = attributes;
  return true;
}

std::int64_t FakePlatform::privilegeAttributes(const std::string& name) const {
  for (const auto& [known, value] : kPrivileges) {
    if (lowerAscii(name) == known) {
      auto it = privileges_.find(value);
      return it == privileges_.end() ? -1 : it->second;
    }
  }
  return -1;
}

void FakePlatform::addModule(const std::string& name, std::map<std::string, void*> symbols) {
  modules_[lowerAscii(name)] = std::move(symbols);
}

Handle FakePlatform::loadLibraryExA(const std::string& name, std::uint32_t flags) {
  log("loadLibraryExA", fromNarrow(name));
  if (injected("loadLibraryExA")) return 0;
  const std::size_t cut = name.find_last_of("\\/");
  const std::string key = lowerAscii(cut == std::string::npos ? name : name.substr(cut + 1));
  if (modules_.count(key) == 0) {
    lastError_ = kErrorModNotFound;
    return 0;
  }
  auto module = std::make_unique<Object>();
  module->kind = kFakeModule;
  module->module = key;
  module->dataOnly = (flags & 2u) != 0;
  return addObject(std::move(module));
}

void* FakePlatform::getProcAddress(Handle module, const char* name) {
  log("getProcAddress", fromNarrow(name));
  Object* object = this->object(module, kFakeModule);
  if (injected("getProcAddress") || object == nullptr) return nullptr;
  const auto& symbols = modules_[object->module];
  auto it = symbols.find(name);
  if (object->dataOnly || it == symbols.end()) {
    lastError_ = kErrorProcNotFound;
    return nullptr;
  }
  return it->second;
}

bool FakePlatform::freeLibrary(Handle module) {
  log("freeLibrary", u"");
  if (injected("freeLibrary") || object(module, kFakeModule) == nullptr) return false;
  objects_.erase(module);
  return true;
}

std::u16string FakePlatform::moduleFileName() {
  log("moduleFileName", u"");
  return moduleFileName_;
}

std::uint32_t FakePlatform::getLastError() { return lastError_; }

// --- Byte files --------------------------------------------------------------------------

Handle FakePlatform::openBytes(const std::u16string& path, OpenMode mode) {
  log("openBytes", path);
  if (injected("openBytes") || path.empty()) return kInvalidHandle;
  const std::uint32_t disposition =
      mode == OpenMode::kRead ? 3 : (mode == OpenMode::kWrite ? 2 : 4);
  const std::uint32_t access = mode == OpenMode::kRead ? 0x80000000u : kGenericWrite;
  const Handle file = create(path, access, disposition, 0, true);
  if (file == kInvalidHandle) return kInvalidHandle;
  Object* object = objects_[file].get();
  if (object->node->isFolder()) {
    objects_.erase(file);
    lastError_ = kErrorAccessDenied;
    return kInvalidHandle;
  }
  object->kind = kFakeBytes;
  if (mode == OpenMode::kAppend) object->position = object->node->content.size();
  return file;
}

std::int64_t FakePlatform::readBytes(Handle file, char* buffer, std::int64_t size) {
  // Text files and files opened with createFile read alike.
  auto it = objects_.find(file);
  Object* object = it != objects_.end() && it->second->kind == kFakeFile
                       ? it->second.get()
                       : this->object(file, kFakeBytes);
  if (injected("readBytes") || object == nullptr || size < 0) return -1;
  const std::string& content = object->node->content;
  if (object->position >= content.size()) return 0;
  const auto count =
      std::min<std::uint64_t>(static_cast<std::uint64_t>(size), content.size() - object->position);
  std::memcpy(buffer, content.data() + object->position, count);
  object->position += count;
  return static_cast<std::int64_t>(count);
}

bool FakePlatform::writeBytes(Handle file, const char* data, std::int64_t size) {
  Object* object = this->object(file, kFakeBytes);
  if (injected("writeBytes") || object == nullptr || size < 0) return false;
  std::string& content = object->node->content;
  if (content.size() < object->position + size) content.resize(object->position + size);
  content.replace(object->position, size, data, size);
  object->position += size;
  return true;
}

void FakePlatform::closeBytes(Handle file) {
  log("closeBytes", u"");
  if (object(file, kFakeBytes) != nullptr) objects_.erase(file);
}

// --- Narrow texts: Latin-1 ------------------------------------------------------------------

std::string FakePlatform::toNarrow(const std::u16string& text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (char16_t c : text) narrow += c <= 0xFF ? static_cast<char>(c) : '?';
  return narrow;
}

std::u16string FakePlatform::fromNarrow(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (char c : bytes) text += static_cast<char16_t>(static_cast<unsigned char>(c));
  return text;
}

}  // namespace twinnow::testing
