/*
 * Looks up paths and reads whole files, turning each failure into one of the errors the header
 * declares. FindFile and the load check the path with UsablePath first, so an unusable path fails
 * with the operation's own error and no system code. The load calls FindFile before opening
 * anything, so a missing file raises FindFile's Exception rather than the load error, and a folder
 * returns empty unopened. The two conversions hand the platform's result to ValueOrThrow with the
 * failure names from the header.
 */
#include "lib/FileUnit.h"

#include "base/Errors.h"
#include "lib/Retry.h"
#include "lib/SaveCopyNames.h"
#include "lib/SaveStrategy.h"
#include "platform/Ansi.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "text/SystemError.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

namespace marigold {

using save::AttributesIfAny;
using save::TargetOf;
using save::UsablePath;

namespace {

// Each carries the system's error where the system refused; none where our own rule did.
[[noreturn]] void FailFind(std::u16string_view Path, std::error_code Error = {}) {
  throw Exception(u"Error:FindFile " + std::u16string(Path), Error);
}
[[noreturn]] void FailLoad(std::u16string_view Path, std::error_code Error = {}) {
  throw LoadError(Path, Error);
}

} // namespace

platform::Result<Presence> PresenceOf(std::u16string_view Path) {
  // The look-up answers in two layers: an error, or an optional attribute set that is empty when
  // nothing is there.
  const auto Attributes = AttributesIfAny(Path);
  if (!Attributes)
    return Attributes.Error();
  if (!*Attributes)
    return Presence::Absent;
  return (**Attributes & platform::AttributeDirectory) ? Presence::Folder : Presence::File;
}

EInOutError LoadError(std::u16string_view Path, std::error_code Error) {
  return EInOutError(u"Error:LoadAnsiStringFromFile\r\n" + std::u16string(Path), Error);
}

EInOutError SaveError(std::u16string_view Path, std::error_code Error) {
  return EInOutError(u"Error:SaveAnsiStringToFile\r\n" + std::u16string(Path), Error);
}

platform::Result<std::u16string> LinkTarget(std::u16string_view Path) {
  const auto Attributes = AttributesIfAny(Path);
  if (!Attributes)
    return Attributes.Error();
  // An absent path comes back unchanged; only an existing entry's attributes go to TargetOf.
  return *Attributes ? TargetOf(Path, **Attributes) : std::u16string(Path);
}

TFileFindResult FindFile(std::u16string_view Path) {
  if (!UsablePath(Path))
    FailFind(Path);
  auto Entry = platform::FindFirstEntry(Path);
  if (!Entry)
    FailFind(Path, Entry.Error());
  return {std::move(Entry->Name), Entry->Attributes, Entry->LastWriteTime,
          static_cast<int64_t>(Entry->Size)};
}

std::string LoadAnsiStringFromFile(std::u16string_view Path) {
  if (!UsablePath(Path))
    FailLoad(Path);
  if (FindFile(Path).Attributes & platform::AttributeDirectory)
    return {};
  // Another program that holds the file without sharing it may let go in a moment.
  auto File = Retried(
      WhileFileIsHeld, [&] { return platform::OpenFileForReading(Path); },
      [](std::error_code Error) { return platform::IsSharingViolation(Error); });
  if (!File)
    FailLoad(Path, File.Error());
  const auto Size = platform::FileSize(*File);
  if (!Size)
    FailLoad(Path, Size.Error());
  // Read to the end: the file may have grown since its size was asked.
  std::string Data(static_cast<size_t>(std::min<uint64_t>(*Size, INT32_MAX)) + 1, '\0');
  size_t Filled = 0;
  for (;;) {
    // A full buffer means the file outgrew its size; it doubles up to INT32_MAX + 1 bytes, and a
    // full buffer of that size means 2 GiB or more, which fails.
    if (Filled == Data.size()) {
      if (Data.size() > INT32_MAX)
        FailLoad(Path);
      Data.resize(std::min<size_t>(Data.size() * 2, size_t{INT32_MAX} + 1));
    }
    const auto Read = platform::ReadSome(*File, std::span(Data).subspan(Filled));
    if (!Read)
      FailLoad(Path, Read.Error());
    if (*Read == 0)
      break;
    Filled += *Read;
  }
  // A failure reported at close also fails the load.
  if (const std::error_code Error = platform::CloseFile(*File))
    FailLoad(Path, Error);
  Data.resize(Filled);
  return Data;
}

std::u16string DecodeAnsiText(std::string_view Data) {
  return ValueOrThrow(platform::AnsiToText(Data), DecodeFailure);
}

std::string EncodeAnsiText(std::u16string_view Text) {
  return ValueOrThrow(platform::TextToAnsi(Text), EncodeFailure);
}

} // namespace marigold
