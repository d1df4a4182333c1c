#pragma once

// Whole-file input and output of ANSI byte strings, and the conversions between text and the
// system ANSI code page. Paths of 260 or more units, or holding a NUL, are refused with the
// operation's own error; they are never cut.

#include "base/Errors.h"
#include "lib/SaveRecovery.h" // the mend of a save cut short, with the load and the save
#include "platform/Error.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marigold {

// The directory entry found by FindFile.
struct TFileFindResult {
  std::u16string Name; // last component, as found
  uint32_t Attributes; // platform::Attribute* bits
  int64_t Time;        // last write, 100 ns units since 1601-01-01 UTC
  int64_t Size;        // bytes; 0 for folders; files of 2 GiB and more are not loaded
};

// First entry matching Path (every attribute, wildcards honoured); throws Exception
// "Error:FindFile " + Path when there is none.
[[nodiscard]] TFileFindResult FindFile(std::u16string_view Path);

// The errors the load and the save throw, for callers that stop on their behalf; Error is the
// system's reason, if any: "Error:LoadAnsiStringFromFile\r\n" + Path, and the same for the save.
[[nodiscard]] EInOutError LoadError(std::u16string_view Path, std::error_code Error = {});
[[nodiscard]] EInOutError SaveError(std::u16string_view Path, std::error_code Error = {});

// What is at a path.
enum class Presence : uint8_t { Absent, File, Folder };
// What is at Path. Only "not found" answers Absent: any other failure of the look-up (refused, a
// share that errs) is the system's error, never taken for absence.
[[nodiscard]] platform::Result<Presence> PresenceOf(std::u16string_view Path);

// The file Path leads to: a symbolic link's target as every call can reach it, or Path itself when
// it is no link, is missing, or the system cannot name the target. The system's error when the
// look-up cannot tell.
[[nodiscard]] platform::Result<std::u16string> LinkTarget(std::u16string_view Path);

// The whole file as bytes, as much as it holds when read to its end (the size comes from the
// open file, never from its directory entry, which says 0 for a symbolic link). A folder gives ""
// without being opened. A file another program holds without sharing it is tried again for about
// half a second; the load error then carries the sharing violation. Throws FindFile's error when
// nothing is found, else EInOutError "Error:LoadAnsiStringFromFile\r\n" + Path on any failure, also
// for 2 GiB and more.
[[nodiscard]] std::string LoadAnsiStringFromFile(std::u16string_view Path);

enum class SaveMode : uint8_t {
  ReplaceOrCreate,
  CreateOnly, // fails, touching nothing, when a file of that name has appeared
};
// Makes the file hold exactly Data. Writes a temporary file beside it and puts it in the file's
// place only after a complete, flushed write; whatever fails, the folder then holds the file with
// its former or its new content and nothing else of ours. A failure to make the temporary file
// that may pass is tried again for about half a second, then fails the save, the file untouched.
// The file is rewritten in place only where it must keep its identity (a link, more than one
// name) or its folder refuses new files or their deletion; a complete, flushed copy of its former
// bytes then exists first, beside it or else in CopyFolder, and goes once the rewrite is flushed.
// The saved file carries the archive bit; its other attributes stay. Throws EInOutError
// "Error:SaveAnsiStringToFile\r\n" + Path on any failure, also for a read-only file or a
// folder, or a look-up of the file that cannot tell.
void SaveAnsiStringToFile(std::u16string_view Path, std::string_view Data,
                          SaveMode Mode = SaveMode::ReplaceOrCreate,
                          std::u16string_view CopyFolder = {});

// The errors of the conversions between text and a code page (these two and TextEncoding's),
// named after the system call that refused.
inline constexpr std::u16string_view DecodeFailure = u"Error:MultiByteToWideChar";
inline constexpr std::u16string_view EncodeFailure = u"Error:WideCharToMultiByte";

// Bytes of the system ANSI code page to text; NUL bytes included.
[[nodiscard]] std::u16string DecodeAnsiText(std::string_view Data);
// Text to bytes of the system ANSI code page; characters it cannot hold become its substitute.
// EncodeAnsiText(u"a\U0001F600") == "a??" on code page 932
[[nodiscard]] std::string EncodeAnsiText(std::u16string_view Text);

} // namespace marigold
