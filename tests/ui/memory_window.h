#ifndef TWINNOW_TESTS_UI_MEMORY_WINDOW_H_
#define TWINNOW_TESTS_UI_MEMORY_WINDOW_H_

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/platform.h"
#include "support/memory_controls.h"
#include "ui/main_controls.h"
#include "ui/main_window.h"
#include "ui/scripted_services.h"
#include "util/lower_case.h"

namespace twinnow::testing {

// fmMain over in-memory controls made from the table, at their start sizes, and scripted
// services, on the given platform.
class MemoryWindow {
 public:
  explicit MemoryWindow(Platform& platform) : window(makeControls(), services, platform) {}

  // The control named `name`, of its row's kind.
  MemoryListBox& list(std::string_view name) const { return as<MemoryListBox>(name); }
  MemoryTextBox& textBox(std::string_view name) const { return as<MemoryTextBox>(name); }
  MemoryButton& button(std::string_view name) const { return as<MemoryButton>(name); }
  MemoryCheckBox& checkBox(std::string_view name) const { return as<MemoryCheckBox>(name); }
  MemoryLabel& label(std::string_view name) const { return as<MemoryLabel>(name); }
  Control& control(std::string_view name) const { return *controls_.at(controlIndex(name)); }

  // The events a toolkit would raise.
  void click(std::string_view name) { window.click(controlIndex(name)); }
  void doubleClick(std::string_view name) { window.doubleClick(controlIndex(name)); }

  // Fills a list box with lines (and item data for the result list).
  static void fill(MemoryListBox& list, const std::vector<std::u16string>& lines,
                   const std::vector<std::int32_t>& data = {}) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      list.addItem(lines[i]);
      if (i < data.size()) list.setItemData(static_cast<std::int32_t>(i), data[i]);
    }
  }
  // Fills the window's folder list and liDir, its view, with `entries` as they are, replacing
  // what they held.
  void setFolders(const std::vector<std::u16string>& entries) {
    window.folderList().assign(entries);
    list("liDir").clear();
    fill(list("liDir"), entries);
  }
  // The folder-list entry a typed folder becomes under the window's path rules: as typed where
  // folder names keep their case, lower-cased where the system matches them case-blind.
  std::u16string entryCase(const std::u16string& typed) {
    return window.fs().rules().keepsEntryCase() ? typed : lowerCase(typed);
  }
  static std::vector<std::u16string> texts(const MemoryListBox& list) {
    std::vector<std::u16string> out;
    for (const auto& line : list.lines()) out.push_back(line.text);
    return out;
  }

  MemoryFrame frame;
  ScriptedServices services;

 private:
  template <typename T>
  T& as(std::string_view name) const {
    return dynamic_cast<T&>(control(name));
  }

  FormControls makeControls() {
    frame.width = kMainFormRect.width;
    frame.height = kMainFormRect.height;
    FormControls form;
    form.fmMain = &frame;
    for (const ControlRow& row : mainControls()) {
      const std::size_t index = controls_.size();
      std::unique_ptr<Control> control;
      switch (row.kind) {
        case ControlKind::kListBox: {
          auto list = std::make_unique<MemoryListBox>();
          list->setSize(row.rect.width, row.rect.height);
          // The toolkit's selection-change event.
          if (row.click.command != nullptr)
            list->onSelectionChange = [this, index] { window.click(index); };
          control = std::move(list);
          break;
        }
        case ControlKind::kTextBox:
          control = std::make_unique<MemoryTextBox>();
          break;
        case ControlKind::kButton:
          control = std::make_unique<MemoryButton>();
          break;
        case ControlKind::kCheckBox:
          control = std::make_unique<MemoryCheckBox>(row.checked);
          break;
        case ControlKind::kLabel:
          control = std::make_unique<MemoryLabel>();
          break;
      }
      if (row.enabled == Enabled::kBusy) control->setEnabled(false);
      form.controls.push_back(control.get());
      controls_.push_back(std::move(control));
    }
    return form;
  }

  std::vector<std::unique_ptr<Control>> controls_;

 public:
  MainWindow window;
};

// Plain text of a std::filesystem path, as the commands take it from a dialog: with the
// system's own separators, so that a relative part written with "/" reads "\" on Windows.
inline std::u16string u16(const std::filesystem::path& path) {
  return std::filesystem::path(path).make_preferred().u16string();
}

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_UI_MEMORY_WINDOW_H_
