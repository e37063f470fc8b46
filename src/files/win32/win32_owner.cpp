// Who owns a file on the NT family, read through an open handle: one file has one owner, so a
// hard link must not give a name another's file.

#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include "files/win32/platform_win32.h"

namespace twinnow::win32 {
namespace {

using SecurityInfoRoutine = DWORD(WINAPI*)(HANDLE, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID*,
                                           PSID*, PACL*, PACL*, PSECURITY_DESCRIPTOR*);

// Looked up rather than imported: the 9x family's advapi32 need not have it.
SecurityInfoRoutine securityInfoRoutine() {
  static const SecurityInfoRoutine routine = [] {
    const HMODULE advapi = GetModuleHandleA("advapi32.dll");
    return advapi == nullptr ? nullptr
                             : reinterpret_cast<SecurityInfoRoutine>(reinterpret_cast<void*>(
                                   GetProcAddress(advapi, "GetSecurityInfo")));
  }();
  return routine;
}

}  // namespace

FileOwnership ownershipOfHandle(void* handle) {
  FileOwnership ownership;
  // The 9x family keeps no owners: nothing a link could merge.
  if (!wideFamily()) {
    ownership.known = true;
    return ownership;
  }
  const SecurityInfoRoutine securityInfo = securityInfoRoutine();
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD got =
      securityInfo == nullptr
          ? ERROR_CALL_NOT_IMPLEMENTED
          : securityInfo(static_cast<HANDLE>(handle), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                         &owner, nullptr, nullptr, nullptr, &descriptor);
  if (got == ERROR_SUCCESS) {
    // A SID is its 8-byte head and 4 bytes a sub-authority.
    if (owner != nullptr) {
      const std::size_t length = 8 + 4 * static_cast<const SID*>(owner)->SubAuthorityCount;
      ownership.sid.assign(static_cast<const char*>(owner), length);
    }
    ownership.known = true;
    LocalFree(descriptor);
    return ownership;
  }
  // A volume that keeps no security (FAT) has no owners either; elsewhere, or where the volume
  // does not say, the owner is there but could not be read.
  std::uint32_t flags = 0;
  ownership.known = volumeFlags(handle, &flags).ok() && (flags & FILE_PERSISTENT_ACLS) == 0;
  return ownership;
}

}  // namespace twinnow::win32
