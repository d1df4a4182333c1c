#include "platform/Error.h"

#include "base/Unicode.h"

#include <cerrno>
#include <string>

namespace marigold::platform {

namespace {

// Errors that only Windows has, with its numbers (platform/WindowsErrors.h): what the stand-in
// answers where it shows a behaviour of Windows that POSIX does not have.
class WindowsCategory : public std::error_category {
public:
  const char* name() const noexcept override { return "windows"; }
  // Only the number: code 5 reads 'Windows error 5'.
  std::string message(int Code) const override { return "Windows error " + std::to_string(Code); }
};

const WindowsCategory& Windows() {
  static const WindowsCategory Category;
  return Category;
}

// A name too long or with an invalid byte sequence counts as NoSuchPlace, not NotFound; unlisted
// numbers are Other.
ErrorKind KindOfErrno(int Code) {
  switch (Code) {
  case ENOENT:
  case ENOTDIR:
    return ErrorKind::NotFound;
  case ENAMETOOLONG:
  case EILSEQ:
    return ErrorKind::NoSuchPlace;
  case EACCES:
  case EPERM:
    return ErrorKind::AccessDenied;
  case EBUSY:
    return ErrorKind::SharingViolation;
  case ENOTSUP:
    return ErrorKind::Unsupported;
  default:
    return ErrorKind::Other;
  }
}

} // namespace

// Falls back to EIO when errno is 0, so a failure never turns into an empty code that reads as
// success.
std::error_code LastError() noexcept {
  return {errno != 0 ? errno : EIO, std::system_category()};
}

std::error_code AccessDenied() noexcept {
  return {EACCES, std::system_category()};
}

std::error_code AlreadyExists() noexcept {
  return {EEXIST, std::system_category()};
}

std::error_code ShortWrite() noexcept {
  return {ENOSPC, std::system_category()};
}

std::error_code WindowsErrorCode(int Number) noexcept {
  return {Number, Windows()};
}

ErrorKind KindOf(std::error_code Error) noexcept {
  if (Error.category() == Windows())
    return KindOfWindowsError(Error.value());
  return Error.category() == std::system_category() ? KindOfErrno(Error.value()) : ErrorKind::Other;
}

std::u16string SystemReason(std::error_code Error) {
  if (!Error)
    return {};
  return FromUtf8(Error.message());
}

} // namespace marigold::platform
