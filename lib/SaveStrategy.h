#pragma once

// How a save puts new content in the file's place, chosen from what it finds there: a new file
// where there is none, a replace by a complete temporary file, or a rewrite in place that first
// keeps a complete copy of the former bytes.

#include "lib/FileUnit.h"
#include "platform/Error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marigold::save {

// The attributes of what is at Path; none when nothing is (only "not found" says so: any other
// failure of the look-up is the system's error, never taken for absence).
[[nodiscard]] platform::Result<std::optional<uint32_t>> AttributesIfAny(std::u16string_view Path);
// The file that Path, with these attributes, leads to: see LinkTarget.
[[nodiscard]] std::u16string TargetOf(std::u16string_view Path, uint32_t Attributes);

// What a save finds before it writes anything.
struct TSaveSite {
  std::u16string Target;              // the file Path leads to
  std::optional<uint32_t> Attributes; // none where there is no file
  std::string Former; // the file's bytes: the backup and the copy are named after them
};
// The look before a save. Throws the save error where it cannot tell what is there, or where
// the file may not be written: read-only, a folder, or present for SaveMode::CreateOnly.
[[nodiscard]] TSaveSite LookBeforeSaving(std::u16string_view Path, SaveMode Mode);

enum class SaveStrategy : uint8_t {
  Create,         // no file: a complete temporary file is moved into place
  Replace,        // a complete temporary file takes the file's place
  RewriteInPlace, // the file must keep its identity, or its folder forbids deleting
};
// The strategy for what Site holds: a link the system would not resolve and a file of more than
// one name keep their identity; a folder that forbids deleting refuses the replace. A refusal
// that says nothing of that throws the save error. A Create or Replace whose folder then refuses
// the temporary file or the replace with nothing moved falls back to RewriteInPlace.
[[nodiscard]] SaveStrategy ChooseSaveStrategy(std::u16string_view Path, const TSaveSite& Site);

} // namespace marigold::save
