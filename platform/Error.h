#pragma once

// The one error rule of the seam: a call that can fail reports the operating system's error,
// taken at the call site. A call that answers something answers a Result (the value, or the
// error in its place); a call that answers nothing answers the std::error_code alone, empty on
// success, which is the same rule without a value. No call of the seam throws: lib turns an
// error into the specified exception (text/SystemError.h), and callers that the behaviour wants
// silent drop it explicitly. What an error means to the rules is its ErrorKind, mapped once per
// side.

#include "platform/WindowsErrors.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace marigold::platform {

// The error of the call that just failed: GetLastError() on Windows, errno elsewhere; a general
// failure code when the system left none.
[[nodiscard]] std::error_code LastError() noexcept;

// The refusal of a write to a read-only file or a folder, as the system reports it.
[[nodiscard]] std::error_code AccessDenied() noexcept;

// A file of that name exists where none may.
[[nodiscard]] std::error_code AlreadyExists() noexcept;

// A write the disk did not take whole.
[[nodiscard]] std::error_code ShortWrite() noexcept;

// The error Windows answers with this number (platform/WindowsErrors.h): on Windows the system's
// own; in the native stand-in one of its Windows-numbered category, read as Windows reads it.
[[nodiscard]] std::error_code WindowsErrorCode(int Number) noexcept;

// What an error says to the rules above the seam; anything else is Other.
enum class ErrorKind : uint8_t {
  Other,
  NotFound,         // the file or a folder on its way does not exist, and nothing else
  NoSuchPlace,      // the path cannot lead anywhere: an invalid name or drive, a drive without a
                    // disk, a share its server says does not exist, a file where a folder must be
  Unreachable,      // the network on the way does not answer: a server down, off the VPN or
                    // behind a firewall, which Windows cannot tell from one that does not exist
  AccessDenied,     // the caller may not do this here, or a scanner or a delete holds the file
  SharingViolation, // another program holds the file, a locked or mapped part of it, or keeps
                    // ReplaceFileW from removing it (both files keep their names)
  Unsupported,      // the file system has no such operation (some redirectors and shares)
  ReplacementLeft,  // ReplaceFileW got half-way: the replacement kept its name
};

// The one mapping of each side, in its Error.cpp: the Windows numbers (KindOfWindowsError), and
// in the stand-in also the errno values.
[[nodiscard]] ErrorKind KindOf(std::error_code Error) noexcept;

// What a Windows error number means, as Windows documents it; the stand-in's Windows-numbered
// errors read the same. Wine answers ERROR_BAD_DEV_TYPE where Windows answers ERROR_BAD_NETPATH.
[[nodiscard]] constexpr ErrorKind KindOfWindowsError(int Number) noexcept {
  switch (Number) {
  case WindowsError::FileNotFound:
  case WindowsError::PathNotFound:
    return ErrorKind::NotFound;
  case WindowsError::RemNotList:
  case WindowsError::BadNetPath:
  case WindowsError::UnexpNetErr:
  case WindowsError::NetNameDeleted:
  case WindowsError::BadDevType:
  case WindowsError::SemTimeout:
  case WindowsError::NoNetOrBadPath:
  case WindowsError::NoNetwork:
  case WindowsError::NetworkUnreachable:
  case WindowsError::HostUnreachable:
  case WindowsError::ConnectionAborted:
    return ErrorKind::Unreachable;
  case WindowsError::InvalidDrive:
  case WindowsError::NotReady:
  case WindowsError::BadNetName:
  case WindowsError::InvalidName:
  case WindowsError::BadPathName:
  case WindowsError::Directory:
    return ErrorKind::NoSuchPlace;
  case WindowsError::AccessDenied:
    return ErrorKind::AccessDenied;
  case WindowsError::SharingViolation:
  case WindowsError::LockViolation:
  case WindowsError::UserMappedFile:
  case WindowsError::UnableToRemoveReplaced:
    return ErrorKind::SharingViolation;
  case WindowsError::InvalidFunction:
  case WindowsError::NotSupported:
  case WindowsError::InvalidParameter:
    return ErrorKind::Unsupported;
  case WindowsError::UnableToMoveReplacement:
  case WindowsError::UnableToMoveReplacement2:
    return ErrorKind::ReplacementLeft;
  default:
    return ErrorKind::Other;
  }
}

// The file or a folder on its way does not exist, and nothing else: a look-up that was refused
// or that failed on a share cannot tell.
[[nodiscard]] inline bool IsNotFound(std::error_code Error) noexcept {
  return KindOf(Error) == ErrorKind::NotFound;
}
// A look-up's error that says its target is not there. Any other error (access refused, a
// sharing violation, a logon failure, a network that does not answer: Unreachable) says nothing
// about it.
[[nodiscard]] inline bool IsAbsent(std::error_code Error) noexcept {
  const ErrorKind Kind = KindOf(Error);
  return Kind == ErrorKind::NotFound || Kind == ErrorKind::NoSuchPlace;
}
// Refused: the caller may not do this here (not only a moment's hold, which IsBusy also covers).
[[nodiscard]] inline bool IsAccessDenied(std::error_code Error) noexcept {
  return KindOf(Error) == ErrorKind::AccessDenied;
}
// Another program holds the file (a sharing or lock violation).
[[nodiscard]] inline bool IsSharingViolation(std::error_code Error) noexcept {
  return KindOf(Error) == ErrorKind::SharingViolation;
}
// Another program holds the file for a moment (a sharing or lock violation, or access refused as
// a scanner or a delete in progress does): worth another try shortly.
[[nodiscard]] inline bool IsBusy(std::error_code Error) noexcept {
  const ErrorKind Kind = KindOf(Error);
  return Kind == ErrorKind::SharingViolation || Kind == ErrorKind::AccessDenied;
}

// What the system says about Error, in the user's language (FormatMessageW on Windows), on one
// line; empty for no error or when the system has no text for it.
[[nodiscard]] std::u16string SystemReason(std::error_code Error);

// Stops the program: a Result was misused (see below).
[[noreturn, gnu::cold, gnu::noinline]] inline void ResultMisused() noexcept {
  std::abort();
}

// A value, or the system's error that stands in its place: the seam's one form for calls that
// answer something or fail. An empty error, or the value read where there is none, is a
// programming error that stops the program in every build: nothing may read past it.
template <class T> class [[nodiscard]] Result {
public:
  Result(T Value) : FValue(std::move(Value)) {}
  Result(std::error_code Error) : FError(Error) {
    if (!FError)
      ResultMisused();
  }

  explicit operator bool() const noexcept { return FValue.has_value(); }
  [[nodiscard]] T& operator*() { return Checked(); }
  [[nodiscard]] const T& operator*() const { return Checked(); }
  [[nodiscard]] T* operator->() { return &Checked(); }
  [[nodiscard]] const T* operator->() const { return &Checked(); }
  // Empty when there is a value.
  [[nodiscard]] std::error_code Error() const noexcept { return FError; }

private:
  T& Checked() {
    if (!FValue)
      ResultMisused();
    return *FValue;
  }
  const T& Checked() const {
    if (!FValue)
      ResultMisused();
    return *FValue;
  }

  std::optional<T> FValue;
  std::error_code FError;
};

// The error of an answer of either form: empty on success.
[[nodiscard]] inline std::error_code ErrorOf(std::error_code Error) noexcept {
  return Error;
}
template <class T> [[nodiscard]] std::error_code ErrorOf(const Result<T>& Answer) noexcept {
  return Answer.Error();
}

// The one test of a call's answer at the call, for either form: if (Failed(FlushFile(File)))
// and if (Succeeded(MoveFileTo(...))), never a bare error_code whose "!" would mean success.
template <class Answer> [[nodiscard]] bool Succeeded(const Answer& A) noexcept {
  return !ErrorOf(A);
}
template <class Answer> [[nodiscard]] bool Failed(const Answer& A) noexcept {
  return static_cast<bool>(ErrorOf(A));
}

} // namespace marigold::platform
