#pragma once

// The mend of what a save cut short left: the copies a save of this user recorded are found, the
// file is put back from them where it is missing or torn, and they are tidied away.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marigold {

// What RecoverInterruptedSave did.
struct TSaveRecovery {
  enum TKind : uint8_t { None, Restored, Repaired } Kind = None;
  std::u16string From;                 // the copy the file's content came from
  std::vector<std::u16string> NotOurs; // copies no save of ours recorded, named for the first time
};
// Mends what a save cut short (the program ended, a share went) left, with only the copies that
// a save of this user recorded in CopyFolder before making them, whose size and content are the
// recorded ones. A missing file is made again from the newest save's copy, its former content
// where that is there, else the new one (Restored). A present file wins, unless it is torn by a
// rewrite in place that a record shows under way: then the copy kept for it puts the former
// content back (Repaired). Once the file stands, the copies of ours and their records go; others
// are never read nor removed, and named once. Throws the save's error where the file cannot be
// written, the load error where a copy or a listing cannot be read now; the copies stay.
[[nodiscard]] TSaveRecovery RecoverInterruptedSave(std::u16string_view Path,
                                                   std::u16string_view CopyFolder);
// The copies RecoverInterruptedSave would name as no save's of this user, named before or not;
// nothing is read but the listings and the records, nothing changed. Throws the load error where
// a listing is refused.
[[nodiscard]] std::vector<std::u16string> CopiesNotOurs(std::u16string_view Path,
                                                        std::u16string_view CopyFolder);
// What RecoverInterruptedSave would do, from a look without a lock: nothing; tidying that may
// wait for a later command; a mend that must come before the file is read. A refused listing
// throws the load error where the file is missing.
enum class TSaveLeft : uint8_t { Nothing, Tidy, Mend };
[[nodiscard]] TSaveLeft SaveLeftWork(std::u16string_view Path, std::u16string_view CopyFolder);

} // namespace marigold
