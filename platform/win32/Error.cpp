/*
 * Maps the program's error handling onto Windows system error numbers. The static_asserts pin each
 * WindowsError constant to the system's value at compile time. The helpers build std::error_code
 * values in std::system_category. KindOf and SystemReason read such codes back, as a kind of
 * failure or as the system's one-line message. Codes of any other category give ErrorKind::Other
 * and an empty reason.
 */
#include "platform/Error.h"

#include "platform/WindowsErrors.h"
#include "platform/win32/Handles.h"

#include <windows.h>

namespace marigold::platform {

// The numbers the stand-in answers and the tests script are the system's own.
static_assert(WindowsError::InvalidFunction == ERROR_INVALID_FUNCTION);
static_assert(WindowsError::FileNotFound == ERROR_FILE_NOT_FOUND);
static_assert(WindowsError::PathNotFound == ERROR_PATH_NOT_FOUND);
static_assert(WindowsError::AccessDenied == ERROR_ACCESS_DENIED);
static_assert(WindowsError::InvalidHandle == ERROR_INVALID_HANDLE);
static_assert(WindowsError::InvalidDrive == ERROR_INVALID_DRIVE);
static_assert(WindowsError::NoMoreFiles == ERROR_NO_MORE_FILES);
static_assert(WindowsError::NotReady == ERROR_NOT_READY);
static_assert(WindowsError::GenFailure == ERROR_GEN_FAILURE);
static_assert(WindowsError::SharingViolation == ERROR_SHARING_VIOLATION);
static_assert(WindowsError::LockViolation == ERROR_LOCK_VIOLATION);
static_assert(WindowsError::NotSupported == ERROR_NOT_SUPPORTED);
static_assert(WindowsError::RemNotList == ERROR_REM_NOT_LIST);
static_assert(WindowsError::BadNetPath == ERROR_BAD_NETPATH);
static_assert(WindowsError::UnexpNetErr == ERROR_UNEXP_NET_ERR);
static_assert(WindowsError::NetNameDeleted == ERROR_NETNAME_DELETED);
static_assert(WindowsError::BadDevType == ERROR_BAD_DEV_TYPE);
static_assert(WindowsError::BadNetName == ERROR_BAD_NET_NAME);
static_assert(WindowsError::FileExists == ERROR_FILE_EXISTS);
static_assert(WindowsError::InvalidParameter == ERROR_INVALID_PARAMETER);
static_assert(WindowsError::DiskFull == ERROR_DISK_FULL);
static_assert(WindowsError::SemTimeout == ERROR_SEM_TIMEOUT);
static_assert(WindowsError::InsufficientBuffer == ERROR_INSUFFICIENT_BUFFER);
static_assert(WindowsError::InvalidName == ERROR_INVALID_NAME);
static_assert(WindowsError::BadPathName == ERROR_BAD_PATHNAME);
static_assert(WindowsError::AlreadyExists == ERROR_ALREADY_EXISTS);
static_assert(WindowsError::FileTooLarge == ERROR_FILE_TOO_LARGE);
static_assert(WindowsError::Directory == ERROR_DIRECTORY);
static_assert(WindowsError::ArithmeticOverflow == ERROR_ARITHMETIC_OVERFLOW);
static_assert(WindowsError::InvalidMenuHandle == ERROR_INVALID_MENU_HANDLE);
static_assert(WindowsError::Timeout == ERROR_TIMEOUT);
static_assert(WindowsError::UnableToRemoveReplaced == ERROR_UNABLE_TO_REMOVE_REPLACED);
static_assert(WindowsError::UnableToMoveReplacement == ERROR_UNABLE_TO_MOVE_REPLACEMENT);
static_assert(WindowsError::UnableToMoveReplacement2 == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
static_assert(WindowsError::NoNetOrBadPath == ERROR_NO_NET_OR_BAD_PATH);
static_assert(WindowsError::NoNetwork == ERROR_NO_NETWORK);
static_assert(WindowsError::UserMappedFile == ERROR_USER_MAPPED_FILE);
static_assert(WindowsError::NetworkUnreachable == ERROR_NETWORK_UNREACHABLE);
static_assert(WindowsError::HostUnreachable == ERROR_HOST_UNREACHABLE);
static_assert(WindowsError::ConnectionAborted == ERROR_CONNECTION_ABORTED);
static_assert(WindowsError::LogonFailure == ERROR_LOGON_FAILURE);

namespace {

// Every code made here is in the system category, which is what KindOf and SystemReason test for.
std::error_code Win32(DWORD Code) {
  return {static_cast<int>(Code), std::system_category()};
}

} // namespace

// GetLastError may be zero when the failing call set no error; ERROR_GEN_FAILURE is used then,
// because an error_code of 0 would read as success.
std::error_code LastError() noexcept {
  const DWORD Code = GetLastError();
  return Win32(Code != ERROR_SUCCESS ? Code : ERROR_GEN_FAILURE);
}

std::error_code AccessDenied() noexcept {
  return Win32(ERROR_ACCESS_DENIED);
}

std::error_code AlreadyExists() noexcept {
  // Answers ERROR_FILE_EXISTS, the number CreateFileW with CREATE_NEW fails with when the name is
  // taken, so both paths compare equal.
  return Win32(ERROR_FILE_EXISTS);
}

// WriteOnce reports a write that stored fewer bytes than asked with this code.
std::error_code ShortWrite() noexcept {
  return Win32(ERROR_DISK_FULL);
}

// The number passes through unchecked; a negative int becomes a large DWORD and then the same int
// again inside the error_code.
std::error_code WindowsErrorCode(int Number) noexcept {
  return Win32(static_cast<DWORD>(Number));
}

ErrorKind KindOf(std::error_code Error) noexcept {
  return Error.category() == std::system_category() ? KindOfWindowsError(Error.value())
                                                    : ErrorKind::Other;
}

// Success and foreign categories give an empty reason. FORMAT_MESSAGE_ALLOCATE_BUFFER makes the
// system allocate the text and store its address in Buffer, hence &Buffer cast to the string type.
// Language 0 lets the system choose one. IGNORE_INSERTS returns texts with placeholders as they
// are instead of reading missing arguments.
std::u16string SystemReason(std::error_code Error) {
  if (!Error || Error.category() != std::system_category())
    return {};
  wchar_t* Buffer = nullptr;
  const DWORD Length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, static_cast<DWORD>(Error.value()), 0,
                                      reinterpret_cast<wchar_t*>(&Buffer), 0, nullptr);
  // Ownership of the system's buffer is taken at once, before any return, whether or not the call
  // succeeded.
  const UniqueLocalMemory<wchar_t> Owned(Buffer);
  std::u16string Reason;
  if (Length > 0 && Buffer)
    Reason.assign(reinterpret_cast<const char16_t*>(Buffer), Length);
  // The system ends its texts with a line break; the reason stays on one line.
  while (!Reason.empty() &&
         (Reason.back() == u'\n' || Reason.back() == u'\r' || Reason.back() == u' '))
    Reason.pop_back();
  // Inner breaks become blanks: "A\r\nB\r\n" loses its trailing pair to give "A\r\nB", which
  // becomes "A  B".
  for (char16_t& C : Reason)
    if (C == u'\r' || C == u'\n')
      C = u' ';
  return Reason;
}

} // namespace marigold::platform
