#pragma once

// Windows' failures around a save of the settings file, one row each, read by both sides that put
// them in front of the product: natively through the stand-in's step hook and behaviours, in the
// stand-in editor through the plug-in's imports pointed at stand-ins. A side only maps a row's
// failure to its own mechanism; what the row expects is the same on both.

#include "platform/WindowsErrors.h"

#include <cstdint>

namespace marigold::failures {

namespace Error = platform::WindowsError;

enum class Shows : uint8_t {
  LinkToShare,              // the file is a link to a share's file: its entry says 0 bytes
  ReplaceLeavesReplacement, // ReplaceFileW gets half-way, both files keep their names
  ReplaceMovesTargetAway,   // ReplaceFileW gets half-way, the file under the backup name
  ReplaceUnsupported,       // a redirector or share without the operation
  LookupRefused,            // the file's attribute look-up (a scanner, a share)
  TemporaryRefused,         // a new file beside the settings file, Times times (-1: always)
  DeletingForbidden,        // files may be made and written, not deleted or renamed by name
  ReplaceCutShort,          // ReplaceFileW as ReplaceMovesTargetAway, then every move refused
  SecondName,               // none shown: the file has a second name (a hard link)
  HeldSharingReading,       // none shown: another program holds the file, sharing reading
  HeldSharingNothing,       // the same sharing nothing: the load fails
  ArchiveCleared,           // none shown: the file is hidden, its archive bit cleared
  ReplaceRefused,           // ReplaceFileW refused, Times times, both files keeping their names
  MoveRefusedAfterHalfway,  // ReplaceFileW as ReplaceLeavesReplacement, then the move that mends
                            // it refused Times times (another program has the file open)
};

enum class Ends : uint8_t { Former, New };
// What the next command finds of a save cut short, puts back and says once.
enum class Left : uint8_t { Nothing, Repaired, Restored };
enum Sides : uint8_t { Native = 1, Host = 2, Both = Native | Host };

struct WindowsFailureRow {
  const char* Name;
  Shows What;
  int Error;      // the Windows error of the failing call
  int Times;      // TemporaryRefused, ReplaceRefused, MoveRefusedAfterHalfway: how many times;
                  // -1 for ever
  bool ShareGoes; // a rewrite in place fails after a few bytes, and every one after it (64)
  bool Fails;     // the command ends with the save (or load) error in a box
  Ends After;     // the file's content, also after the next command
  Left Leaves;
  Sides RunsOn;
  // The settings file only: the registration's own tests also show these on a whole command.
  constexpr bool ShowsOnTheFileAlone() const { return What <= Shows::LookupRefused; }
};

// Every row ends with the former or the new content and nothing of ours beside the file or in
// the folder for copies.
inline constexpr WindowsFailureRow WindowsFailureRows[] = {
    // clang-format off
    {"a link to a share", Shows::LinkToShare, 0, 0, false, false, Ends::New, Left::Nothing, Both},
    {"ReplaceFileW failing with 1176", Shows::ReplaceLeavesReplacement, Error::UnableToMoveReplacement, 0, false, false, Ends::New, Left::Nothing, Both},
    {"ReplaceFileW failing with 1177", Shows::ReplaceMovesTargetAway, Error::UnableToMoveReplacement2, 0, false, false, Ends::New, Left::Nothing, Both},
    {"ReplaceFileW not supported", Shows::ReplaceUnsupported, Error::NotSupported, 0, false, false, Ends::New, Left::Nothing, Both},
    {"an attribute look-up refused", Shows::LookupRefused, Error::AccessDenied, 0, false, true, Ends::Former, Left::Nothing, Both},
    {"temporary file refused once with 64", Shows::TemporaryRefused, Error::NetNameDeleted, 1, false, false, Ends::New, Left::Nothing, Both},
    {"temporary file refused once with 32", Shows::TemporaryRefused, Error::SharingViolation, 1, false, false, Ends::New, Left::Nothing, Both},
    {"temporary file refused once with 5", Shows::TemporaryRefused, Error::AccessDenied, 1, false, false, Ends::New, Left::Nothing, Both},
    {"temporary file refused with 64", Shows::TemporaryRefused, Error::NetNameDeleted, -1, true, true, Ends::Former, Left::Nothing, Both},
    {"temporary file refused with 32", Shows::TemporaryRefused, Error::SharingViolation, -1, true, true, Ends::Former, Left::Nothing, Both},
    {"temporary file refused with 5: rewritten in place", Shows::TemporaryRefused, Error::AccessDenied, -1, false, false, Ends::New, Left::Nothing, Both},
    {"temporary file refused with 5, the share goes mid-rewrite", Shows::TemporaryRefused, Error::AccessDenied, -1, true, true, Ends::Former, Left::Repaired, Both},
    {"deleting forbidden", Shows::DeletingForbidden, Error::AccessDenied, 0, false, false, Ends::New, Left::Nothing, Both},
    {"a replace cut short", Shows::ReplaceCutShort, Error::UnableToMoveReplacement2, 0, false, true, Ends::Former, Left::Restored, Both},
    {"a second name", Shows::SecondName, 0, 0, false, false, Ends::New, Left::Nothing, Both},
    // The stand-in has no sharing modes and no archive bit; natively LoadFailsWhenOpenOrReadFails
    // holds the file.
    {"held sharing only reading", Shows::HeldSharingReading, 0, 0, false, true, Ends::Former, Left::Nothing, Host},
    {"held sharing nothing", Shows::HeldSharingNothing, 0, 0, false, true, Ends::Former, Left::Nothing, Host},
    {"archive bit cleared", Shows::ArchiveCleared, 0, 0, false, false, Ends::New, Left::Nothing, Host},
    // A scanner or sync client holding the file without delete sharing, or mapping it.
    {"ReplaceFileW refused once with 1175", Shows::ReplaceRefused, Error::UnableToRemoveReplaced, 1, false, false, Ends::New, Left::Nothing, Both},
    {"ReplaceFileW refused three times with 1175", Shows::ReplaceRefused, Error::UnableToRemoveReplaced, 3, false, false, Ends::New, Left::Nothing, Both},
    {"ReplaceFileW refused three times with 1224", Shows::ReplaceRefused, Error::UserMappedFile, 3, false, false, Ends::New, Left::Nothing, Both},
    {"ReplaceFileW refused with 1175", Shows::ReplaceRefused, Error::UnableToRemoveReplaced, -1, false, true, Ends::Former, Left::Nothing, Both},
    {"the mending move refused three times", Shows::MoveRefusedAfterHalfway, Error::AccessDenied, 3, false, false, Ends::New, Left::Nothing, Both},
    // clang-format on
};

} // namespace marigold::failures
