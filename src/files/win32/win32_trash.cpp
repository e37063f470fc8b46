// The Recycle Bin, through the shell: IFileOperation where it exists (Vista on), whose progress
// sink refuses any delete that would not go to the bin; SHFileOperation with undo before, where
// the bin's own checks decide.

#include <windows.h>
// windows.h first.
#include <shellapi.h>
#include <shobjidl.h>

#include "files/win32/platform_win32.h"

namespace twinnow::win32 {
namespace {

// The plain form the shell takes: without the long-path prefix, which it does not know.
std::u16string shellPath(const std::u16string& path) {
  if (path.starts_with(u"\\\\?\\UNC\\")) return u"\\" + path.substr(7);
  if (path.starts_with(u"\\\\?\\")) return path.substr(4);
  return path;
}

// Watches the shell's deletes: one that would not go to the bin is refused before it starts,
// and where one went is kept.
class RecycleSink final : public IFileOperationProgressSink {
 public:
  bool refused = false;
  std::u16string recycledAt;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IFileOperationProgressSink) {
      *object = static_cast<IFileOperationProgressSink*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the stack for one operation.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD flags, IShellItem*) override {
    if ((flags & TSF_DELETE_RECYCLE_IF_POSSIBLE) != 0) return S_OK;
    refused = true;
    return E_ABORT;
  }
  HRESULT STDMETHODCALLTYPE PostDeleteItem(DWORD, IShellItem*, HRESULT result,
                                           IShellItem* created) override {
    PWSTR name = nullptr;
    if (SUCCEEDED(result) && created != nullptr &&
        SUCCEEDED(created->GetDisplayName(SIGDN_FILESYSPATH, &name))) {
      recycledAt = reinterpret_cast<const char16_t*>(name);
      CoTaskMemFree(name);
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE StartOperations() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE FinishOperations(HRESULT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PostRenameItem(DWORD, IShellItem*, LPCWSTR, HRESULT,
                                           IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT,
                                         IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT,
                                         IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT,
                                        IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UpdateProgress(UINT, UINT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResetTimer() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PauseTimer() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResumeTimer() override { return S_OK; }
};

// COM for this thread while it lives, unless it was already there (in any model).
class ComScope {
 public:
  ComScope()
      : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

template <typename Interface>
void release(Interface*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

Status failureOf(HRESULT result) {
  if (HRESULT_FACILITY(result) == FACILITY_WIN32) return Status::failure(HRESULT_CODE(result));
  return Status::failure(ERROR_GEN_FAILURE, static_cast<int>(result));
}

// Through IFileOperation; kErrorCallNotImplemented where this system has none to give.
Status recycleWithOperation(const std::u16string& path, std::u16string* recycledAt) {
  const ComScope com;
  IFileOperation* operation = nullptr;
  if (FAILED(
          CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&operation)))) {
    return Status::failure(ERROR_CALL_NOT_IMPLEMENTED);
  }
  IShellItem* item = nullptr;
  RecycleSink sink;
  DWORD cookie = 0;
  bool advised = false;
  HRESULT result = operation->SetOperationFlags(FOF_ALLOWUNDO | FOF_NO_UI | FOFX_RECYCLEONDELETE |
                                                FOFX_EARLYFAILURE);
  if (SUCCEEDED(result)) {
    result = SHCreateItemFromParsingName(reinterpret_cast<LPCWSTR>(path.c_str()), nullptr,
                                         IID_PPV_ARGS(&item));
  }
  if (SUCCEEDED(result)) {
    result = operation->Advise(&sink, &cookie);
    advised = SUCCEEDED(result);
  }
  if (SUCCEEDED(result)) result = operation->DeleteItem(item, nullptr);
  if (SUCCEEDED(result)) result = operation->PerformOperations();
  BOOL aborted = FALSE;
  if (SUCCEEDED(result)) operation->GetAnyOperationsAborted(&aborted);
  if (advised) operation->Unadvise(cookie);
  release(item);
  release(operation);
  if (result == E_NOTIMPL) return Status::failure(ERROR_CALL_NOT_IMPLEMENTED);
  if (sink.refused) return Status::failure(ERROR_NOT_SUPPORTED);
  if (FAILED(result)) return failureOf(result);
  if (aborted) return Status::failure(ERROR_CANCELLED);
  *recycledAt = sink.recycledAt;
  return Status::success();
}

// Through SHFileOperation, on a volume that has a bin at all (a file the bin then refuses, as
// one too large for it, may still be deleted outright: the older shell gives no way to refuse).
Status recycleWithShell(const std::u16string& path) {
  const bool wideRoutines = wideFamily();
  SHQUERYRBINFO bin{};
  bin.cbSize = sizeof bin;
  // The query takes any path on the volume.
  const HRESULT query = wideRoutines
                            ? SHQueryRecycleBinW(reinterpret_cast<LPCWSTR>(path.c_str()), &bin)
                            : SHQueryRecycleBinA(toAnsi(path).c_str(), &bin);
  if (FAILED(query)) return Status::failure(ERROR_NOT_SUPPORTED);
  const FILEOP_FLAGS flags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  int result = 0;
  BOOL aborted = FALSE;
  if (wideRoutines) {
    const std::u16string from = path + u'\0';  // the list ends in two NULs
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = reinterpret_cast<LPCWSTR>(from.c_str());
    operation.fFlags = flags;
    result = SHFileOperationW(&operation);
    aborted = operation.fAnyOperationsAborted;
  } else {
    const std::string from = toAnsi(path) + '\0';
    SHFILEOPSTRUCTA operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = flags;
    result = SHFileOperationA(&operation);
    aborted = operation.fAnyOperationsAborted;
  }
  if (result != 0) return Status::failure(static_cast<std::uint32_t>(result));
  if (aborted) return Status::failure(ERROR_CANCELLED);
  return Status::success();
}

}  // namespace

Status recycleFile(const std::u16string& path, std::u16string* recycledAt) {
  recycledAt->clear();
  const std::u16string plain = shellPath(path);
  // The shell works in plain paths: a longer one it cannot take.
  if (plain.size() >= MAX_PATH) return Status::failure(ERROR_NOT_SUPPORTED);
  if (wideFamily()) {
    const Status done = recycleWithOperation(plain, recycledAt);
    if (done.code() != ERROR_CALL_NOT_IMPLEMENTED) return done;
  }
  return recycleWithShell(plain);
}

}  // namespace twinnow::win32
