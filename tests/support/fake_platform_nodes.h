#ifndef TWINNOW_TESTS_SUPPORT_FAKE_PLATFORM_NODES_H_
#define TWINNOW_TESTS_SUPPORT_FAKE_PLATFORM_NODES_H_

// The records behind FakePlatform, shared by its two source files.

#include <optional>

#include "support/fake_platform.h"

namespace twinnow::testing {

// A file or folder of the scripted machine.
struct FakePlatform::Node {
  std::u16string name;
  std::uint32_t attributes = kAttrNormal;
  std::string content;
  std::optional<std::uint64_t> reportedSize;
  std::uint64_t creation = 0;
  std::uint64_t lastAccess = 0;
  std::uint64_t lastWrite = 0;
  std::uint32_t error = 0;
  bool listingDenied = false;
  std::uint64_t id = 0;
  std::optional<std::string> owner{std::string()};  // nullopt: unreadable
  Node* parent = nullptr;
  std::shared_ptr<Node> link;  // a folder link's target
  std::vector<std::shared_ptr<Node>> children;

  bool isFolder() const { return (attributes & kAttrDirectory) != 0; }
  std::uint64_t size() const { return reportedSize ? *reportedSize : content.size(); }
};

// A path after Windows' full-path rules.
struct FakePlatform::Resolved {
  std::uint32_t error = 0;
  std::u16string head;  // "C:" or "\\server\share"
  std::vector<std::u16string> segments;
  bool longForm = false;
  // head + "\" + segments (the root keeps its separator).
  std::u16string display() const;
};

// A resolved path looked up: the entry, or the folder it would go in.
struct FakePlatform::Lookup {
  std::uint32_t error = 0;
  Resolved path;
  std::shared_ptr<Node> node;
  std::shared_ptr<Node> parent;
};

// What the entry is now, as a status query reports it.
void fillStatus(const FakePlatform::Node& node, FileStatus* status);

// The entry as a listing gives it, under `name`.
void fillEntry(const FakePlatform::Node& node, const std::u16string& name, FolderEntry* entry);

// Case-blind comparison of names (ASCII and Latin-1 letters).
std::u16string foldName(std::u16string_view text);

// Registers an object of the fake while it lives, so that tests see what was left open.
class FakeObject {
 public:
  explicit FakeObject(FakePlatform& fake) : fake_(fake) { fake_.objectOpened(); }
  ~FakeObject() { fake_.objectClosed(); }
  FakeObject(const FakeObject&) = delete;
  FakeObject& operator=(const FakeObject&) = delete;
  FakePlatform& fake() const { return fake_; }

 private:
  FakePlatform& fake_;
};

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_SUPPORT_FAKE_PLATFORM_NODES_H_
