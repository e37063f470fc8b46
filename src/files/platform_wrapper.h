/*
 * Passes calls on to a target platform unchanged, with arguments, out parameters and returned
 * status as they are. No method converts, caches or checks anything, so what the caller sees is
 * the target's own result. A subclass replaces single methods and can still reach the real
 * behaviour through the target. The wrapper holds no state but the reference. Calls it does not
 * override, such as listSubfolder, listedFolders and readListedFilesIn, stay with Platform itself
 * and do not reach the target from here.
 */
#ifndef TWINNOW_FILES_PLATFORM_WRAPPER_H_
#define TWINNOW_FILES_PLATFORM_WRAPPER_H_

#include "files/platform.h"

namespace twinnow {

// A platform that hands every call to another one, so that a subclass (a test platform that
// breaks or counts single calls) overrides only the calls it changes.
class PlatformWrapper : public Platform {
 public:
  // Only the reference is kept, so the target must outlive the wrapper. The target may be another
  // wrapper, which lets several changes be stacked.
  explicit PlatformWrapper(Platform& target) : target_(target) {}

  // Lets a subclass finish an overridden call on the real platform, for example after counting it,
  // and lets its user reach the target without the changes.
  Platform& target() const { return target_; }

  bool isPosix() const override { return target_.isPosix(); }
  std::uint32_t platformId() override { return target_.platformId(); }
  // The caller's own pointer goes through, so the target fills it directly. What it holds after a
  // failure is therefore whatever the target leaves there.
  Status listFolder(const std::u16string& folder,
                    std::unique_ptr<FolderListing>* listing) override {
    return target_.listFolder(folder, listing);
  }
  Status finalPath(const std::u16string& path, std::u16string* resolved) override {
    return target_.finalPath(path, resolved);
  }
  Status expandEnvironment(const std::u16string& text, std::uint32_t* room,
                           std::u16string* expanded) override {
    return target_.expandEnvironment(text, room, expanded);
  }
  Status setEnvironmentVariable(const std::u16string& name, const std::u16string& value) override {
    return target_.setEnvironmentVariable(name, value);
  }
  Status currentFolder(std::u16string* folder) override { return target_.currentFolder(folder); }
  Status setCurrentFolder(const std::u16string& path) override {
    return target_.setCurrentFolder(path);
  }
  Status attributes(const std::u16string& path, std::uint32_t* attributes) override {
    return target_.attributes(path, attributes);
  }
  Status setAttributes(const std::u16string& path, std::uint32_t attributes) override {
    return target_.setAttributes(path, attributes);
  }
  Status deleteFile(const std::u16string& path) override { return target_.deleteFile(path); }
  Status fileStatus(const std::u16string& path, FileStatus* status) override {
    return target_.fileStatus(path, status);
  }
  Status renameOver(const std::u16string& from, const std::u16string& to) override {
    return target_.renameOver(from, to);
  }
  Status openForReading(const std::u16string& path, std::unique_ptr<ReadableFile>* file) override {
    return target_.openForReading(path, file);
  }
  // Forwarded as a call of its own, not through openForReading, so a subclass that changes one of
  // the two leaves the other alone.
  Status openListedFile(const std::u16string& path, std::unique_ptr<ReadableFile>* file) override {
    return target_.openListedFile(path, file);
  }
  Status openForComparing(const std::u16string& path,
                          std::unique_ptr<ReadableFile>* file) override {
    return target_.openForComparing(path, file);
  }
  Status holdFile(const std::u16string& path, std::unique_ptr<HeldFile>* held) override {
    return target_.holdFile(path, held);
  }
  Status recoverHold(const std::u16string& folder, const std::u16string& name,
                     RecoveredHold* out) override {
    return target_.recoverHold(folder, name, out);
  }
  Status onRotationalDisk(const std::u16string& path, bool* rotational) override {
    return target_.onRotationalDisk(path, rotational);
  }
  Status volumeIdentity(const std::u16string& path, std::uint64_t* identity) override {
    return target_.volumeIdentity(path, identity);
  }
  Status userCacheFolder(std::u16string* folder) override {
    return target_.userCacheFolder(folder);
  }
  Status createFolder(const std::u16string& path) override { return target_.createFolder(path); }
  Status removeFolder(const std::u16string& path) override { return target_.removeFolder(path); }
  std::uint32_t allocationGranularity() override { return target_.allocationGranularity(); }
  // The callback is handed on rather than run here, because it must run inside the guard that the
  // target sets up around it.
  Status guardViewRead(const std::function<void()>& readView) override {
    return target_.guardViewRead(readView);
  }
  Status adjustPrivilege(const std::string& name, std::uint32_t attributes) override {
    return target_.adjustPrivilege(name, attributes);
  }
  Status findModule(const std::string& name) override { return target_.findModule(name); }
  Status loadModule(const std::string& name, std::unique_ptr<LoadedModule>* module) override {
    return target_.loadModule(name, module);
  }
  std::u16string moduleFileName() override { return target_.moduleFileName(); }
  // A failure made up by a subclass is put into words by the target too, so its codes should be
  // ones the target can describe.
  std::u16string describe(const Status& failure) override { return target_.describe(failure); }
  Status openBytes(const std::u16string& path, OpenMode mode,
                   std::unique_ptr<ByteFile>* file) override {
    return target_.openBytes(path, mode, file);
  }
  std::string toNarrow(const std::u16string& text) override { return target_.toNarrow(text); }
  std::u16string fromNarrow(std::string_view bytes) override { return target_.fromNarrow(bytes); }

 private:
  // Not owned: destroying the wrapper leaves the target alive. Being a reference, it can never be
  // null or be pointed at another platform later.
  Platform& target_;
};

}  // namespace twinnow

#endif  // TWINNOW_FILES_PLATFORM_WRAPPER_H_
