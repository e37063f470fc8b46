/*
 * Builds small file trees in a temporary folder, runs the search engine over them and compares the
 * folder sets drawn from the result with the expected ones. Each case is moved into a folder of
 * its own, written to disk, given its open and listing failures, and searched once. That one
 * result is then read twice, by layout and by content. Paths are reduced to a short form with "/"
 * before they are compared, so the same table serves both path families.
 */
#include "model/folder_sets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "search/engine.h"
#include "search/observer.h"
#include "support/tree_fixture.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

// Drops what the run reports, as the tests read only the result.
class QuietObserver : public SearchObserver {
 public:
  void line(char16_t, const std::u16string&, std::int32_t) override {}
  void progress(const Progress&) override {}
};

using Sets = std::vector<std::vector<std::string>>;

// The request and the engine are members because they are needed after run() returns: the result
// is handed out by reference, and the folder sets are built with the request's roots.
class FolderSetsTest : public TreeFixture {
 protected:
  // Runs over `roots` (below the temporary folder) keeping the tree.
  const SearchResult& run(const std::vector<std::string>& roots,
                          const std::vector<std::string>& exclude = {}) {
    // Starting from a blank request keeps one case's roots and patterns out of the next; the
    // cancel pointer is lost with it and has to be set again below.
    request = SearchRequest{};
    for (const std::string& root : roots) request.roots.push_back(at(root));
    for (const std::string& pattern : exclude) request.exclude.push_back(utf8ToUtf16(pattern));
    request.keepFolders = true;
    request.reportEmpty = false;
    request.cancel = &cancel;
    engine.run(request, observer);
    // This refers to the engine's own result, so a caller should be done with it before the next
    // run.
    return engine.result();
  }
  // A folder's path below the temporary folder, "/" between names, no separator at its end.
  std::string relative(const std::u16string& path) {
    std::u16string plain = fs.rules().plainForm(path);
    // The separator belongs to the prefix, so a folder whose name merely begins like the temporary
    // folder's is not cut. With "/tmp/x" on top, "/tmp/x/t0/A/" becomes "t0/A/" here and "t0/A"
    // after the loop.
    const std::u16string top = at() + fs.rules().separator();
    if (plain.starts_with(top)) plain = plain.substr(top.size());
    while (!plain.empty() && plain.back() == fs.rules().separator()) plain.pop_back();
    std::string text = utf16ToUtf8(plain);
    for (char& c : text) {
      // This would also change a backslash inside a POSIX name, so the cases use none.
      if (c == '\\') c = '/';
    }
    return text;
  }
  // Keeps the order of sets and members, so the comparison also checks which folder comes first
  // and is the one kept.
  Sets setsOf(const FolderSets& sets) {
    Sets found;
    for (std::size_t k = 0; k < sets.count(); ++k) {
      std::vector<std::string> members;
      for (const FolderSets::Member& m : sets.set(k))
        members.push_back(relative(sets.path(m.folder)));
      found.push_back(members);
    }
    return found;
  }
  std::string fileRelative(const FileRecord& record) { return relative(record.path.text()); }

  // fs and md5 are inherited, so they are built before the engine that takes them.
  SearchEngine engine{fs, md5};
  SearchRequest request;
  CancelToken cancel;
  QuietObserver observer;
};

// Trees and the folder sets each match finds in them: only topmost folders, the kept folder
// first by folder-list priority.
TEST_F(FolderSetsTest, FindsTheTopmostCopiedFolders) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path, content
    std::vector<std::string> emptyFolders;
    std::vector<std::string> roots;
    std::vector<std::string> exclude;
    std::vector<std::string> unreadable;  // files that cannot be opened
    std::vector<std::string> unlisted;    // folders that cannot be listed
    // Layout needs the same names and subfolders, content only the same file contents at whatever
    // depth. In the first case t/A holds nothing but photos, so by content t/A itself matches
    // t/B/backup/photos, while by layout the match is t/A/photos, one level down.
    Sets layout;
    Sets content;
  };
  // After the files, the braces follow the field order: empty folders, roots, exclude patterns,
  // unreadable files, unlisted folders, then the layout and content sets. Empty braces in the last
  // two mean that no set may be found.
  const Case cases[] = {
      {"a copied tree is one set, its subfolders not again",
       {{"t/A/photos/a.jpg", "aaa"},
        {"t/A/photos/sub/b.jpg", "bbb"},
        {"t/A/photos/sub/deep/c.jpg", "ccc"},
        {"t/B/backup/photos/a.jpg", "aaa"},
        {"t/B/backup/photos/sub/b.jpg", "bbb"},
        {"t/B/backup/photos/sub/deep/c.jpg", "ccc"},
        {"t/B/backup/other.txt", "other"}},
       {},
       {"t"},
       {},
       {},
       {},
       {{"t/A/photos", "t/B/backup/photos"}},
       {{"t/A", "t/B/backup/photos"}}},
      {"a copy with renamed files matches by content only",
       {{"t/A/x/a", "one"},
        {"t/A/x/b", "two"},
        {"t/A/u", "only A"},
        {"t/B/y/a2", "one"},
        {"t/B/y/b2", "two"},
        {"t/B/u", "only B"}},
       {},
       {"t"},
       {},
       {},
       {},
       {},
       {{"t/A/x", "t/B/y"}}},
      {"a partial copy is no set",
       {{"t/A/p/a", "one"},
        {"t/A/p/b", "two"},
        {"t/A/p/c", "three"},
        {"t/B/p/a", "one"},
        {"t/B/p/b", "two"}},
       {},
       {"t"},
       {},
       {},
       {},
       {},
       {}},
      {"a copy with one file more is no set, its shared subfolder is",
       {{"t/A/p/s/a", "one"},
        {"t/A/p/s/b", "two"},
        {"t/A/p/extra", "extra"},
        {"t/B/p/s/a", "one"},
        {"t/B/p/s/b", "two"},
        {"t/B/q", "q"}},
       {},
       {"t"},
       {},
       {},
       {},
       {{"t/A/p/s", "t/B/p/s"}},
       {{"t/A/p/s", "t/B/p"}}},
      {"three copies are one set of three",
       {{"t/A/p/a", "one"},
        {"t/A/p/s/b", "two"},
        {"t/A/u", "A"},
        {"t/B/p/a", "one"},
        {"t/B/p/s/b", "two"},
        {"t/B/u", "B"},
        {"t/C/p/a", "one"},
        {"t/C/p/s/b", "two"},
        {"t/C/u", "C"}},
       {},
       {"t"},
       {},
       {},
       {},
       {{"t/A/p", "t/B/p", "t/C/p"}},
       {{"t/A/p", "t/B/p", "t/C/p"}}},
      {"the first root's folder stays, even a root itself",
       {{"t/A/p/a", "one"}, {"t/A/p/b", "two"}, {"t/B/p/a", "one"}, {"t/B/p/b", "two"}},
       {},
       {"t/B", "t/A"},
       {},
       {},
       {},
       {{"t/B", "t/A"}},
       {{"t/B", "t/A"}}},
      {"a folder is no set with its own subfolder (nested roots)",
       {{"t/A/sub/a", "one"}, {"t/A/sub/b", "two"}},
       {},
       {"t/A", "t/A/sub"},
       {},
       {},
       {},
       {},
       {}},
      {"a root inside a later root is walked once, as part of it",
       {{"t/X/in/a", "one"},
        {"t/X/in/b", "two"},
        {"t/X/c/a", "one"},
        {"t/X/c/b", "two"},
        {"t/X/u", "u"}},
       {},
       {"t/X/in", "t/X"},
       {},
       {},
       {},
       {{"t/X/in", "t/X/c"}},
       {{"t/X/in", "t/X/c"}}},
      {"a root inside an earlier root adds nothing",
       {{"t/X/in/a", "one"},
        {"t/X/in/b", "two"},
        {"t/X/c/a", "one"},
        {"t/X/c/b", "two"},
        {"t/X/u", "u"}},
       {},
       {"t/X", "t/X/in"},
       {},
       {},
       {},
       {{"t/X/c", "t/X/in"}},
       {{"t/X/c", "t/X/in"}}},
      {"an unreadable file keeps its folder out",
       {{"t/A/p/a", "one"}, {"t/A/p/b", "two"}, {"t/B/p/a", "one"}, {"t/B/p/b", "two"}},
       {},
       {"t"},
       {},
       {"t/B/p/b"},
       {},
       {},
       {}},
      {"a folder that cannot be listed keeps the folders above it out",
       {{"t/A/p/a", "one"},
        {"t/A/p/s/b", "two"},
        {"t/B/p/a", "one"},
        {"t/B/p/s/b", "two"},
        {"t/B/p/s/c", "three"}},
       {},
       {"t"},
       {},
       {},
       {"t/B/p/s"},
       {},
       {}},
      {"empty files and folders count for the layout only",
       {{"t/A/p/a", "one"},
        {"t/A/p/e", ""},
        {"t/A/u", "A"},
        {"t/B/p/a", "one"},
        {"t/B/p/e", ""},
        {"t/B/u", "B"},
        {"t/C/p/a", "one"},
        {"t/C/u", "C"}},
       {"t/A/p/d", "t/B/p/d"},
       {"t"},
       {},
       {},
       {},
       {{"t/A/p", "t/B/p"}},
       {{"t/A/p", "t/B/p", "t/C/p"}}},
      {"an empty folder more breaks the layout",
       {{"t/A/p/a", "one"}, {"t/A/u", "A"}, {"t/B/p/a", "one"}, {"t/B/u", "B"}},
       {"t/A/p/d"},
       {"t"},
       {},
       {},
       {},
       {},
       {{"t/A/p", "t/B/p"}}},
      {"excluded files do not count",
       {{"t/A/p/a", "one"},
        {"t/A/p/x.tmp", "scratch"},
        {"t/A/u", "A"},
        {"t/B/p/a", "one"},
        {"t/B/u", "B"}},
       {},
       {"t"},
       {"*.tmp"},
       {},
       {},
       {{"t/A/p", "t/B/p"}},
       {{"t/A/p", "t/B/p"}}},
  };
  const char* const folders[] = {"t0", "t1", "t2", "t3", "t4", "t5", "t6",
                                 "t7", "t8", "t9", "ta", "tb", "tc", "td"};
  // A case added without a folder name stops the build here instead of reading past the array
  // below.
  static_assert(std::size(folders) == std::size(cases));
  std::size_t number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case in a folder of its own, "t" standing for it.
    const std::string own = folders[number++];
    // Puts the case's folder in place of the first character: in the third case "t/A/p" becomes
    // "t2/A/p" and "t" becomes "t2". Paths therefore start with the single letter "t", and an
    // empty one would make append throw.
    const auto in = [&own](const std::string& path) {
      std::string moved = own;
      moved.append(path, 1, std::string::npos);
      return moved;
    };
    const auto allIn = [&](const std::vector<std::string>& paths) {
      std::vector<std::string> moved;
      for (const std::string& path : paths) moved.push_back(in(path));
      return moved;
    };
    // The expected sets move the same way as the files, with their order kept.
    const auto setsIn = [&](const Sets& sets) {
      Sets moved;
      for (const auto& set : sets) moved.push_back(allIn(set));
      return moved;
    };
    for (const auto& [path, content] : c.files) write(in(path), content);
    for (const std::string& folder : c.emptyFolders) tmp.makeDir(in(folder));
    // Failures have to be in place before the run, and they name paths in this case's folder, so
    // they cannot hit another case's files.
    for (const std::string& file : c.unreadable) platform.failOpen(at(in(file)));
    for (const std::string& folder : c.unlisted) {
      // The listing is denied under the folder's path with a separator at its end, unlike the bare
      // path used for a file.
      platform.denyListing(at(in(folder)) + fs.rules().separator());
    }
    // The order of the roots is kept, as it decides which copy leads: {"t/B", "t/A"} must give a
    // set that starts with t/B.
    const SearchResult& result = run(allIn(c.roots), c.exclude);
    EXPECT_EQ(setsOf(FolderSets(result, request.roots, fs.rules(), FolderMatch::kLayout)),
              setsIn(c.layout))
        << "layout";
    // The second match uses the same result, so any difference between the two comes from the
    // match and not from the run.
    EXPECT_EQ(setsOf(FolderSets(result, request.roots, fs.rules(), FolderMatch::kContent)),
              setsIn(c.content))
        << "content";
  }
}

}  // namespace
}  // namespace twinnow::testing
