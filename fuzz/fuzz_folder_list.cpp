// Folder-list files through the window's load and save commands, on the scripted Windows
// machine (NT) and on the real POSIX platform. Loading any file gives non-empty, unique
// entries without a NUL, or nothing and a message; loading it again adds nothing, and neither
// does a UTF-8 byte-order mark before a file that opens with none; saving writes every entry as
// one line; and a list of entries that the add rule and the narrow code page keep as they are
// loads back from its saved file unchanged.
// Input: one byte choosing the platform, then the file's bytes.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "model/folder_list.h"
#include "support/fake_platform.h"
#include "ui/memory_window.h"

namespace {

using twinnow::testing::FakePlatform;
using twinnow::testing::MemoryWindow;
using Lines = std::vector<std::u16string>;

// The scripted machine's MD5 module: start-up only needs it to be there.
void noDigest(const void*, std::uint32_t, char*) {}

// One window on one platform, kept for the whole run; each input starts from an empty list.
class ListWindow {
 public:
  virtual ~ListWindow() = default;
  virtual void writeFile(const std::u16string& path, const std::string& bytes) = 0;
  virtual std::string readFile(const std::u16string& path) = 0;
  virtual std::u16string path(const char* name) = 0;
  // A line as the save command writes it in the platform's narrow code page.
  std::string narrow(const std::u16string& line) {
    return ui->window.fs().platform().toNarrow(line);
  }

  Lines load(const std::u16string& file) {
    ui->services.fileAnswers = {file};
    ui->click("btDirLoad");
    const Lines shown = MemoryWindow::texts(ui->list("liDir"));
    // liDir shows the window's folder list, line for line.
    FUZZ_CHECK(shown == ui->window.folderList().entries());
    return shown;
  }
  void save(const std::u16string& file) {
    ui->services.fileAnswers = {file};
    ui->click("btDirSave");
  }
  const twinnow::PathRules& rules() { return ui->window.fs().rules(); }

  std::unique_ptr<MemoryWindow> ui;
};

class WindowsListWindow : public ListWindow {
 public:
  WindowsListWindow() : fake_(2) {
    fake_.setModuleFileName(u"C:\\app\\twinnow.exe");
    fake_.addModule(twinnow::kMd5ModuleFileName,
                    {{"MDStringFix", reinterpret_cast<void*>(&noDigest)}});
    fake_.addFolder(u"C:\\lists");
    ui = std::make_unique<MemoryWindow>(fake_);
    FUZZ_CHECK(ui->window.formLoad());
  }
  // The window goes before the platform it uses.
  ~WindowsListWindow() override { ui.reset(); }
  void writeFile(const std::u16string& file, const std::string& bytes) override {
    fake_.clearCalls();  // the call log would grow over the whole run
    if (!fake_.exists(file)) fake_.addFile(file);
    fake_.setContent(file, bytes);
  }
  std::string readFile(const std::u16string& file) override { return fake_.contentOf(file); }
  std::u16string path(const char* name) override {
    return u"C:\\lists\\" + std::u16string(name, name + std::char_traits<char>::length(name));
  }

 private:
  FakePlatform fake_;
};

class PosixListWindow : public ListWindow {
 public:
  PosixListWindow() {
    char folder[] = "/tmp/twinnow-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(folder) != nullptr);
    folder_ = folder;
    ui = std::make_unique<MemoryWindow>(twinnow::systemPlatform());
    FUZZ_CHECK(ui->window.formLoad());
  }
  ~PosixListWindow() override {
    ui.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  void writeFile(const std::u16string& file, const std::string& bytes) override {
    std::ofstream(std::string(file.begin(), file.end()), std::ios::binary) << bytes;
  }
  std::string readFile(const std::u16string& file) override {
    std::ifstream in(std::string(file.begin(), file.end()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::u16string path(const char* name) override {
    const std::string full = folder_ + "/" + name;
    return std::u16string(full.begin(), full.end());
  }

 private:
  std::string folder_;
};

// Whether the add rule stores every entry exactly as it is, and the narrow code page writes it
// so that it reads back the same (a UTF-16 list may hold what it cannot).
bool keptAsTheyAre(ListWindow& w, const Lines& entries) {
  twinnow::Platform& platform = w.ui->window.fs().platform();
  for (const std::u16string& entry : entries) {
    if (twinnow::FolderList().add(entry, w.rules()).entry != entry) return false;
    if (platform.fromNarrow(platform.toNarrow(entry)) != entry) return false;
  }
  return true;
}

bool startsWithMark(const std::string& bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
         bytes.starts_with("\xFE\xFF");
}

void checkRoundTrip(ListWindow& w, const std::string& bytes) {
  const std::u16string in = w.path("in.lst");
  const std::u16string out = w.path("out.lst");
  // What the services recorded would grow over the whole run (and make every input look like
  // a leak to libFuzzer's check).
  w.ui->services.dialogs.clear();
  w.ui->services.boxes.clear();
  w.ui->setFolders({});
  w.writeFile(in, bytes);
  const Lines loaded = w.load(in);
  const std::set<std::u16string> distinct(loaded.begin(), loaded.end());
  FUZZ_CHECK(distinct.size() == loaded.size());
  for (const std::u16string& entry : loaded) {
    FUZZ_CHECK(!entry.empty() && entry.find_first_of(u"\r\n") == std::u16string::npos);
    FUZZ_CHECK(entry.find(u'\0') == std::u16string::npos);
  }
  // A NUL anywhere in a narrow file adds nothing and says why.
  const bool wide = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  if (!wide && bytes.find('\0') != std::string::npos) {
    FUZZ_CHECK(loaded.empty() && w.ui->services.boxes.size() == 1);
  }
  FUZZ_CHECK(w.load(in) == loaded);

  // A byte-order mark before the same lines changes nothing (only one mark is skipped).
  const std::string mark = "\xEF\xBB\xBF";
  if (!startsWithMark(bytes)) {
    w.ui->setFolders({});
    w.writeFile(in, mark + bytes);
    FUZZ_CHECK(w.load(in) == loaded);
  }

  w.save(out);
  std::string expected;
  for (const std::u16string& entry : loaded) expected += w.narrow(entry) + "\r\n";
  // A first entry that begins with a byte-order mark's bytes goes behind a mark of its own.
  if (startsWithMark(expected)) expected.insert(0, mark);
  FUZZ_CHECK(w.readFile(out) == expected);

  if (keptAsTheyAre(w, loaded)) {
    w.ui->setFolders({});
    FUZZ_CHECK(w.load(out) == loaded);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static WindowsListWindow windows;
  static PosixListWindow posix;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  checkRoundTrip(data[0] % 2 == 0 ? static_cast<ListWindow&>(windows) : posix, bytes);
  return 0;
}
