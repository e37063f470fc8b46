// Folders listed ahead on other threads: the walk's calls of collect and its reports are the
// same, in the same order, with any number of listing threads, and cancel ends it at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "files/platform_wrapper.h"
#include "files/walker.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

#ifndef _WIN32
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#endif

namespace twinnow {
namespace {

using testing::FakePlatform;

// Folders named with "gone" vanish before they are listed, "cut" break off after two entries,
// "slow" are slow to open and to read, "late" slow to open ("hold": the walk takes their
// entries slowly). Counts the calls in progress.
class ScriptedListings : public PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;

  Status listFolder(const std::u16string& folder,
                    std::unique_ptr<FolderListing>* listing) override {
    const Busy busy(*this);
    const bool slow = folder.find(u"slow") != std::u16string::npos;
    if (slow || folder.find(u"late") != std::u16string::npos) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (folder.find(u"gone") != std::u16string::npos) {
      return Status::failure(kErrorPathNotFound);
    }
    std::unique_ptr<FolderListing> inner;
    const Status opened = target().listFolder(folder, &inner);
    if (!opened.ok()) return opened;
    const bool cut = folder.find(u"cut") != std::u16string::npos;
    *listing = std::make_unique<Listing>(*this, std::move(inner), slow, cut);
    return opened;
  }

  // Calls that have begun, and those not yet returned.
  std::atomic<int> calls = 0;
  std::atomic<int> inProgress = 0;

 private:
  struct Busy {
    explicit Busy(ScriptedListings& p) : platform(p) {
      ++platform.calls;
      ++platform.inProgress;
    }
    ~Busy() { --platform.inProgress; }
    ScriptedListings& platform;
  };

  class Listing final : public FolderListing {
   public:
    Listing(ScriptedListings& platform, std::unique_ptr<FolderListing> inner, bool slow, bool cut)
        : FolderListing(inner->folder()),
          platform_(platform),
          inner_(std::move(inner)),
          slow_(slow),
          cut_(cut) {}

    bool next(FolderEntry* entry) override {
      const Busy busy(platform_);
      if (slow_) std::this_thread::sleep_for(std::chrono::microseconds(50));
      if (cut_ && given_ == 2) {
        end(Status::failure(kErrorAccessDenied));
        return false;
      }
      if (!inner_->next(entry)) {
        end(inner_->ending());
        return false;
      }
      ++given_;
      return true;
    }

   private:
    ScriptedListings& platform_;
    std::unique_ptr<FolderListing> inner_;
    bool slow_;
    bool cut_;
    int given_ = 0;
  };
};

// A tree below C:\r, written into the fake.
struct Tree {
  const char* name;
  std::function<void(FakePlatform&)> build;
  // 1 for the 9x family, whose plain paths grow too long soon.
  std::uint32_t platformId = 2;
};

void files(FakePlatform& fake, const std::u16string& folder, int count) {
  for (int i = 0; i < count; ++i) {
    fake.addFile(folder + u"\\f" + u16(std::to_string(i)) + u".bin",
                 std::string(static_cast<std::size_t>(i % 7), 'x'));
  }
}

// Folders under random earlier ones, some with links back to an ancestor or out of the
// root, some that fail one way or another.
void randomTree(FakePlatform& fake) {
  std::mt19937 rng(11);
  std::vector<std::u16string> folders = {u"C:\\r"};
  const char16_t* kinds[] = {u"d", u"d", u"d", u"slow", u"gone", u"cut", u"locked"};
  for (int i = 0; i < 400; ++i) {
    const std::u16string parent = folders[rng() % folders.size()];
    const std::u16string kind = kinds[rng() % std::size(kinds)];
    const std::u16string folder = parent + u"\\" + kind + u16(std::to_string(i));
    fake.addFolder(folder);
    files(fake, folder, static_cast<int>(rng() % 12));
    if (kind == u"locked") fake.denyListing(folder);
    if (rng() % 10 == 0) fake.addFolderLink(folder + u"\\up", parent);
    if (rng() % 15 == 0) fake.addFolderLink(folder + u"\\out", u"C:\\outside");
    folders.push_back(folder);
  }
}

std::u16string numbered(const char16_t* name, int number) {
  return name + u16(std::to_string(number));
}

// Chains of folders, which listing threads read ahead down while the walk is in another one;
// gives each chain's folders from the top. A folder's subfolder comes before its files or after
// them by turns; `kind` names the folder at each level.
std::vector<std::vector<std::u16string>> chains(
    FakePlatform& fake, int count, int depth, int filesEach,
    const std::function<std::u16string(int chain, int level)>& kind) {
  std::vector<std::vector<std::u16string>> made(static_cast<std::size_t>(count));
  for (int chain = 0; chain < count; ++chain) {
    std::u16string folder = numbered(u"C:\\r\\c", chain);
    for (int level = 0; level < depth; ++level) {
      folder += u'\\';
      folder += kind(chain, level) + u16(std::to_string(level));
      made[static_cast<std::size_t>(chain)].push_back(folder);
    }
    const std::vector<std::u16string>& levels = made[static_cast<std::size_t>(chain)];
    for (std::size_t level = 0; level < levels.size(); ++level) {
      fake.addFolder(levels[level]);
      if (level % 2 == 0 && level + 1 < levels.size()) fake.addFolder(levels[level + 1]);
      files(fake, levels[level], filesEach);
    }
  }
  return made;
}

// Read ahead meets links back to an ancestor, out of the root, and across into the middle of
// a chain walked later, which the walk lists through the link first, so that it must pass over
// what was read ahead below the folder's own path; and folders failing deep down.
void chainsWithLinks(FakePlatform& fake) {
  const auto made = chains(fake, 8, 30, 3, [](int chain, int level) -> std::u16string {
    if (level == 25 && chain == 0) return u"locked";
    if (level == 22 && chain == 1) return u"cut";
    if (level == 24 && chain == 2) return u"gone";
    if (level == 4 && chain == 3) return u"slow";
    return u"d";
  });
  for (std::size_t chain = 0; chain < made.size(); ++chain) {
    const std::vector<std::u16string>& levels = made[chain];
    if (chain == 0) fake.denyListing(levels[25]);
    fake.addFolderLink(levels[10] + u"\\up", levels[3]);
    fake.addFolderLink(levels[15] + u"\\out", u"C:\\outside");
    if (chain > 0) fake.addFolderLink(levels[20] + u"\\across", made[chain - 1][2]);
  }
}

const Tree kTrees[] = {
    {"wide",
     [](FakePlatform& fake) {
       for (int i = 0; i < 300; ++i) {
         const std::u16string folder = u"C:\\r\\w" + u16(std::to_string(i));
         files(fake, folder, 3);
         files(fake, folder + u"\\inner", 1);
       }
     }},
    {"deep",
     [](FakePlatform& fake) {
       std::u16string folder = u"C:\\r";
       for (int i = 0; i < 80; ++i) {
         folder += u"\\d" + u16(std::to_string(i));
         files(fake, folder, 2);
       }
     }},
    // More entries than a thread reads ahead in one folder, beside small folders.
    {"large folders",
     [](FakePlatform& fake) {
       for (int i = 0; i < 4; ++i) {
         files(fake, u"C:\\r\\big" + u16(std::to_string(i)), 3000);
         files(fake, u"C:\\r\\small" + u16(std::to_string(i)), 2);
       }
       files(fake, u"C:\\r\\slowbig", 2500);
       // Slow to open, so that the walk reaches it after the small last one while a thread is
       // still reading it; the walk then takes its entries slowly, so that the thread waits.
       files(fake, u"C:\\r\\latehold", 3000);
       files(fake, u"C:\\r\\last", 1);
     }},
    {"links back and out",
     [](FakePlatform& fake) {
       files(fake, u"C:\\outside", 2);
       files(fake, u"C:\\r\\a\\b\\c", 2);
       fake.addFolderLink(u"C:\\r\\a\\b\\c\\toA", u"C:\\r\\a");
       fake.addFolderLink(u"C:\\r\\a\\toRoot", u"C:\\r");
       fake.addFolderLink(u"C:\\r\\toC", u"C:\\r\\a\\b\\c");
       fake.addFolderLink(u"C:\\r\\a\\b\\out", u"C:\\outside");
       fake.addFolderLink(u"C:\\r\\drive", u"C:\\");
     }},
    {"failing folders",
     [](FakePlatform& fake) {
       for (const char16_t* name : {u"locked", u"gone", u"cut", u"slow", u"ok"}) {
         files(fake, u"C:\\r\\" + std::u16string(name), 5);
         files(fake, u"C:\\r\\" + std::u16string(name) + u"\\below", 2);
       }
       fake.denyListing(u"C:\\r\\locked");
       fake.denyListing(u"C:\\r\\slow\\below");
     }},
    {"random", randomTree},
    {"chains with links", chainsWithLinks},
    // More folders and entries than the threads may hold read ahead, with 16 threads too.
    {"many chains",
     [](FakePlatform& fake) { chains(fake, 40, 30, 20, [](int, int) { return u"d"; }); }},
    // Below a depth every folder is too long to list.
    {"chains too long",
     [](FakePlatform& fake) { chains(fake, 4, 70, 2, [](int, int) { return u"d"; }); }, 1},
};

// Everything the walk handed out, in order.
struct Walked {
  std::vector<std::u16string> events;
  int collected = 0;
  int linksNotFollowed = 0;
  int notListed = 0;
};

Walked walkTree(FileSystem& fs, unsigned threads, int cancelAfter = -1,
                const std::u16string& root = u"C:\\r") {
  Walked w;
  FolderBounds bounds(fs);
  bounds.addRoot(root);
  WalkReports reports;
  reports.linkNotFollowed = [&](const std::u16string& link) {
    ++w.linksNotFollowed;
    w.events.push_back(u"link " + link);
  };
  reports.folderNotListed = [&](const std::u16string& folder, NotListed why, const Status&) {
    ++w.notListed;
    w.events.push_back(u"not listed " + folder + (why == NotListed::kTooLong ? u" long" : u""));
  };
  WalkControl control;
  control.listingThreads = threads;
  control.cancelled = [&] { return w.collected == cancelAfter; };
  walkFolder(
      fs, root, u"*",
      [&](const WalkEntry& e) {
        EXPECT_NE(w.collected, cancelAfter) << "collected after cancel";
        ++w.collected;
        if (e.folder.find(u"hold") != std::u16string::npos) {
          std::this_thread::sleep_for(std::chrono::microseconds(5));
        }
        w.events.push_back(e.folder + e.name + u" " + u16(std::to_string(e.attributes)) + u" " +
                           u16(std::to_string(e.size)) + u" " +
                           u16(std::to_string(e.folderId.file)) + u" " +
                           u16(std::to_string(e.id.file)));
      },
      bounds, reports, control);
  return w;
}

// A scripted machine holding one tree.
struct Machine {
  explicit Machine(const Tree& tree) {
    fake.setPlatformId(tree.platformId);
    fake.addFolder(u"C:\\r");
    fake.addFolder(u"C:\\outside");
    tree.build(fake);
    files.detectPlatform();
  }

  // After the walk no call is in progress and none begins.
  void expectNoThreadLeft() {
    EXPECT_EQ(scripted.inProgress, 0);
    const int calls = scripted.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(scripted.calls, calls);
    EXPECT_EQ(fake.openHandles(), 0u);
  }

  FakePlatform fake;
  ScriptedListings scripted{fake};
  FileSystem files{scripted};
};

const Tree& treeNamed(const std::string& name) {
  for (const Tree& tree : kTrees) {
    if (tree.name == name) return tree;
  }
  throw std::invalid_argument(name);
}

TEST(ParallelWalkTest, SameCallsInTheSameOrderWithAnyNumberOfThreads) {
  for (const Tree& tree : kTrees) {
    SCOPED_TRACE(tree.name);
    Machine machine(tree);
    const Walked one = walkTree(machine.files, 1);
    ASSERT_GT(one.collected, 0);
    for (const unsigned threads : {2u, 16u}) {
      const Walked many = walkTree(machine.files, threads);
      EXPECT_EQ(many.events, one.events) << threads << " threads";
      machine.expectNoThreadLeft();
    }
  }
}

// The trees do what they are for: the walk meets every kind of failure and link.
TEST(ParallelWalkTest, TreesHoldWhatTheyTest) {
  struct Expected {
    const char* tree;
    int linksNotFollowed;
    int notListed;
  };
  // locked and slow\below denied, cut broken off; gone is simply gone.
  const Expected expected[] = {{"links back and out", 2, 0},
                               {"failing folders", 0, 3},
                               // Each chain's link out and failing folder met once, through
                               // its own path or a link across.
                               {"chains with links", 8, 2},
                               {"chains too long", 0, 4}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.tree);
    Machine machine(treeNamed(e.tree));
    const Walked w = walkTree(machine.files, 16);
    EXPECT_EQ(w.linksNotFollowed, e.linksNotFollowed);
    EXPECT_EQ(w.notListed, e.notListed);
  }
}

TEST(ParallelWalkTest, CancelEndsTheWalkAtTheNextEntry) {
  for (const char* tree : {"random", "chains with links"}) {
    Machine machine(treeNamed(tree));
    const Walked whole = walkTree(machine.files, 1);
    for (const int cancelAfter : {0, 1, 40, whole.collected / 2}) {
      SCOPED_TRACE(std::string(tree) + ", cancel after " + std::to_string(cancelAfter));
      const Walked cut = walkTree(machine.files, 16, cancelAfter);
      ASSERT_EQ(cut.collected, cancelAfter);
      // Everything up to the last collected entry, reports included, and nothing after it.
      std::size_t last = 0;
      for (int seen = 0; seen < cancelAfter; ++last) {
        if (!whole.events[last].starts_with(u"link ") &&
            !whole.events[last].starts_with(u"not listed ")) {
          ++seen;
        }
      }
      EXPECT_EQ(cut.events,
                std::vector<std::u16string>(whole.events.begin(), whole.events.begin() + last));
      machine.expectNoThreadLeft();
    }
  }
}

// The system's own listings, read on several threads at once.
TEST(ParallelWalkTest, SameOnTheSystemPlatform) {
  namespace fs = std::filesystem;
  const testing::TempDir tmp;
  const testing::TempDir outside;
  const auto numbered = [](std::string text, int number) { return text += std::to_string(number); };
  for (int i = 0; i < 40; ++i) {
    const std::string folder = numbered("d", i);
    for (int f = 0; f < 20; ++f) tmp.writeFile(numbered(folder + "/f", f), "x");
    tmp.writeFile(folder + "/sub/s", "s");
  }
  for (int f = 0; f < 1500; ++f) tmp.writeFile(numbered("big/f", f), "b");
  if (systemPlatform().isPosix()) {
    fs::create_directory_symlink(tmp.path(), tmp.path() / "d3" / "back");
    fs::create_directory_symlink(outside.path(), tmp.path() / "d5" / "out");
  }
  FileSystem files(systemPlatform());
  files.detectPlatform();
  const std::u16string root = systemPlatform().fromNarrow(tmp.path().string());
  const Walked one = walkTree(files, 1, -1, root);
  ASSERT_GT(one.collected, 2400);
  for (const unsigned threads : {2u, 16u}) {
    EXPECT_EQ(walkTree(files, threads, -1, root).events, one.events) << threads << " threads";
  }
}

#ifndef _WIN32
// In a child process with 16 open files to spare: 0 when walks with 1, 2 and 4 threads give
// `expected`, and a file can be opened at every entry, as the reads behind a walk open them.
int walkShortOfOpenFiles(FileSystem& files, const std::u16string& root, const Walked& expected) {
  int open = 0;
  for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++open;
  }
  const rlim_t limit = static_cast<rlim_t>(open) + 16;
  const struct rlimit few = {limit, limit};
  if (::setrlimit(RLIMIT_NOFILE, &few) != 0) return 2;
  FolderBounds bounds(files);
  bounds.addRoot(root);
  for (const unsigned threads : {1u, 2u, 4u}) {
    if (walkTree(files, threads, -1, root).events != expected.events) {
      std::fprintf(stderr, "differs with %u threads\n", threads);
      return 1;
    }
    int refused = 0;
    WalkControl control;
    control.listingThreads = threads;
    walkFolder(
        files, root, u"*",
        [&](const WalkEntry&) {
          std::unique_ptr<ReadableFile> file;
          if (!systemPlatform().openForReading(root, &file).ok()) ++refused;
        },
        bounds, {}, control);
    if (refused != 0) {
      std::fprintf(stderr, "%d opens refused with %u threads\n", refused, threads);
      return 1;
    }
  }
  return 0;
}

// Folders are opened by name from the folder above, which holds a descriptor while its
// subfolders wait; with few descriptors to spare the walk still lists every folder.
TEST(ParallelWalkTest, SameWhenTheProcessIsShortOfOpenFiles) {
  namespace fs = std::filesystem;
  const testing::TempDir tmp;
  // A chain 40 deep with two side folders at every level, so that many folders above the one
  // being listed have subfolders still to come; and a link the walk follows.
  std::string chain;
  for (int level = 0; level < 40; ++level) {
    chain.append("c").append(std::to_string(level)).append("/");
    tmp.writeFile(chain + "f", "f");
    tmp.writeFile(chain + "s1/x", "x");
    tmp.writeFile(chain + "s2/y", "y");
  }
  fs::create_directory_symlink(tmp.path() / "c0" / "c1", tmp.path() / "c0" / "s1" / "link");
  FileSystem files(systemPlatform());
  files.detectPlatform();
  const std::u16string root = systemPlatform().fromNarrow(tmp.path().string());
  const Walked unlimited = walkTree(files, 1, -1, root);
  ASSERT_EQ(unlimited.notListed, 0);
  EXPECT_EXIT(std::exit(walkShortOfOpenFiles(files, root, unlimited)), ::testing::ExitedWithCode(0),
              "");
}
#endif

}  // namespace
}  // namespace twinnow
