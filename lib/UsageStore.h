#pragma once

// What the user opened and registered, per machine, in one append-only file: each record written
// whole under a lock file that every editor window and logon session honours, each line carrying
// its own size and CRC-32 so that a torn one is skipped. Compacted (per key: count and the last
// times) once it grows past CompactAbove.

#include "platform/Error.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace marigold {

using UsageTime = std::chrono::sys_seconds;

enum class UsageKind : char { Opened = 'o', Registered = 'r' };

// The text around the line a favourite with a caret line was registered at. Texts are the file's
// bytes (without the line break), in the encoding FindMovedLine reads.
struct LineContext {
  std::u16string Key;              // the favourite as written: path and options, %VAR% unexpanded
  int64_t Line = 0;                // 1-based, as written
  std::vector<std::string> Before; // up to two lines above, the nearest last
  std::string Text;
  std::vector<std::string> After; // up to two lines below, the nearest first
  bool operator==(const LineContext&) const = default;
};

// A key's uses: how many in all, and the latest times, newest first.
struct UsageEntry {
  std::u16string Key;
  uint64_t Count = 0;
  std::vector<UsageTime> Latest;
  bool operator==(const UsageEntry&) const = default;
};

// What a store's bytes hold: the keys by last use (newest first), the newest line context per
// key, and how many lines were torn or damaged and skipped.
struct TimedLine {
  LineContext Context;
  UsageTime When{};
};
struct UsageLog {
  std::vector<UsageEntry> Entries;
  std::vector<TimedLine> Lines;
  size_t Skipped = 0;
};
[[nodiscard]] UsageLog ReadUsageLog(std::string_view Bytes);

// One record as it is appended: a line of its own. A line context comes with a registration of
// its key, in the same write.
[[nodiscard]] std::string UsageRecord(UsageKind Kind, std::u16string_view Key, UsageTime When);
[[nodiscard]] std::string UsageRecord(const LineContext& Context, UsageTime When);
// The compacted form of Log at Now: uses older than MaxAge dropped, the last LatestKept times a
// key, and, when that is still larger than KeepAtMost bytes, the keys of least frecency left out.
[[nodiscard]] std::string CompactedUsage(const UsageLog& Log, UsageTime Now);

inline constexpr size_t LatestKept = 10;
inline constexpr uint64_t CompactAbove = 256 * 1024;
inline constexpr uint64_t KeepAtMost = 192 * 1024;
inline constexpr std::chrono::days MaxAge{180};

// Two ways to rank keys by how often and how lately they were used.
enum class Ranker : uint8_t {
  Decay, // the mean of the latest uses, each weighing 0.975 a day of its age, times the count
  Aging, // the count: x4 used within the hour, x2 within the day, /2 within the week, /4 after
};
[[nodiscard]] double Frecency(Ranker How, const UsageEntry& Entry, UsageTime Now);
// The keys of the N highest scores, ties to the one used last.
[[nodiscard]] std::vector<std::u16string> TopKeys(std::span<const UsageEntry> Entries, Ranker How,
                                                  UsageTime Now, size_t N);
// Frequent's ranker; the bench of a replayed week chose it.
inline constexpr Ranker FrequentRanker = Ranker::Aging;

// The context of line Line of File (Key as written), for a registration with the caret there;
// nullopt for a line the file does not have.
[[nodiscard]] std::optional<LineContext> LineContextAt(std::string_view File, int64_t Line,
                                                       std::u16string Key);

// The store in Folder (the user's local application data: %LOCALAPPDATA%\Marigold): the file
// "usage.log", its lock "usage.log.lock" and, during a compaction, "usage.log.~new". No call
// throws; a write answers the system's error and never leaves the file without a record it had.
class UsageStore {
public:
  explicit UsageStore(std::u16string Folder, uint32_t LockTimeoutMs = 2000);

  // Appends one record; nothing where the policy forbids a history of recent documents.
  [[nodiscard]] std::error_code Record(UsageKind Kind, std::u16string_view Key, UsageTime Now);
  [[nodiscard]] std::error_code Record(const LineContext& Context, UsageTime Now);
  // The last N distinct keys, newest first.
  [[nodiscard]] platform::Result<std::vector<std::u16string>> Recent(size_t N) const;
  // The N keys of highest frecency.
  [[nodiscard]] platform::Result<std::vector<std::u16string>> Frequent(size_t N,
                                                                       UsageTime Now) const;
  // The newest line context kept for Key.
  [[nodiscard]] platform::Result<std::optional<LineContext>> LineOf(std::u16string_view Key) const;
  [[nodiscard]] platform::Result<UsageLog> Read() const;
  // Removes everything recorded.
  [[nodiscard]] std::error_code Clear();

  [[nodiscard]] const std::u16string& FilePath() const noexcept { return FFile; }

private:
  [[nodiscard]] std::error_code Append(const std::string& Bytes, UsageTime Now);

  std::u16string FFolder, FFile;
  uint32_t FLockTimeoutMs;
};

} // namespace marigold
