// Reading a mapped view raises EXCEPTION_IN_PAGE_ERROR when the pages cannot be brought in (a
// network file gone, removed media). MinGW has no __try/__except, so a vectored handler lets the
// system finish its dispatch and resume the thread in a small escape routine, which jumps back
// to the guard's frame. Jumping straight out of the handler would leave the system's exception
// state behind.

#include <windows.h>

#include <cstdint>
#include <mutex>

#include "files/win32/platform_win32.h"

namespace twinnow::win32 {
namespace {

struct ViewGuard {
  void* jump[5];
};

// The innermost guard on this thread, if any.
thread_local ViewGuard* tViewGuard = nullptr;

[[noreturn]] void escapeToGuard() { __builtin_longjmp(tViewGuard->jump, 1); }

LONG CALLBACK onException(EXCEPTION_POINTERS* info) {
  if (tViewGuard == nullptr || info->ExceptionRecord->ExceptionCode != EXCEPTION_IN_PAGE_ERROR) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
#if defined(__x86_64__)
  CONTEXT* context = info->ContextRecord;
  // Resume as if escapeToGuard had been called below the faulting frame: keep clear of that
  // frame, align the stack and leave room for a return address.
  const std::uintptr_t stack = (static_cast<std::uintptr_t>(context->Rsp) - 512) & ~0xFull;
  context->Rsp = stack - 8;
  context->Rip = reinterpret_cast<std::uintptr_t>(&escapeToGuard);
  return EXCEPTION_CONTINUE_EXECUTION;
#else
  // Other processors: no escape routine, the error stays fatal.
  return EXCEPTION_CONTINUE_SEARCH;
#endif
}

}  // namespace

bool runGuardedViewRead(const std::function<void()>& readView) {
  static std::once_flag once;
  std::call_once(once, [] { AddVectoredExceptionHandler(1, onException); });
  ViewGuard guard;
  ViewGuard* volatile outer = tViewGuard;
  if (__builtin_setjmp(guard.jump) != 0) {
    tViewGuard = outer;
    SetLastError(ERROR_FILE_INVALID);
    return false;
  }
  tViewGuard = &guard;
  readView();
  tViewGuard = outer;
  return true;
}

}  // namespace twinnow::win32
