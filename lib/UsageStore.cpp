/*
 * Keeps a log of entry uses in usage.log as appended, checksummed text records, and reads it back
 * into per-key counts, recent times and remembered line contexts. Each write takes a lock file and
 * appends its record. When the file has grown past CompactAbove, the write also rewrites the log
 * through CompactedUsage into a temporary file that then replaces it. Reading parses every line,
 * skips torn or damaged ones, and folds all records of one key together in LogBuilder. Record
 * order stands for recency, which is why compaction writes the oldest first.
 */
#include "lib/UsageStore.h"

#include "base/Unicode.h"
#include "lib/Retry.h"
#include "lib/SaveCopyNames.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "platform/Sync.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <map>
#include <utility>

namespace marigold {
namespace {

// A record is "\n" + size and CRC-32 of its payload (8 hex digits each) + " " + payload; the
// payload's fields are joined by TABs and escaped, so it holds no line break. The break comes
// first: a record torn by a crash leaves the next one its own line.
constexpr size_t HeadSize = 17;

// Only the four characters that would break the framing are escaped; SplitFields reverses this.
void AppendEscaped(std::string& Out, std::string_view Field) {
  for (const char C : Field) {
    switch (C) {
    case '\\':
      Out += "\\\\";
      break;
    case '\t':
      Out += "\\t";
      break;
    case '\n':
      Out += "\\n";
      break;
    case '\r':
      Out += "\\r";
      break;
    default:
      Out += C;
    }
  }
}

// An unknown escape yields the escaped character itself, and a backslash at the very end is kept
// as it is. Example: the payload a\tb<TAB>c gives the fields a<TAB>b and c.
std::vector<std::string> SplitFields(std::string_view Payload) {
  // The split starts with one empty field, so an empty payload gives one empty field and n TABs
  // give n + 1 fields.
  std::vector<std::string> Fields(1);
  for (size_t I = 0; I < Payload.size(); ++I) {
    const char C = Payload[I];
    if (C == '\t') {
      Fields.emplace_back();
    } else if (C == '\\' && I + 1 < Payload.size()) {
      const char N = Payload[++I];
      Fields.back() += N == 't' ? '\t' : N == 'n' ? '\n' : N == 'r' ? '\r' : N;
    } else {
      Fields.back() += C;
    }
  }
  return Fields;
}

// Always writes eight lowercase digits, most significant first, so the head keeps a fixed width.
void AppendHex(std::string& Out, uint32_t Value) {
  static constexpr char Digits[] = "0123456789abcdef";
  for (int Shift = 28; Shift >= 0; Shift -= 4)
    Out += Digits[(Value >> Shift) & 0xF];
}

// from_chars in base 16 accepts no prefix here; empty or trailing text fails.
std::optional<uint32_t> ParseHex(std::string_view Text) {
  uint32_t Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value, 16);
  if (Error != std::errc() || End != Text.data() + Text.size())
    return std::nullopt;
  return Value;
}

// Negative numbers parse, so each caller checks its own range.
std::optional<int64_t> ParseNumber(std::string_view Text) {
  int64_t Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size())
    return std::nullopt;
  return Value;
}

// The fields a and b make the payload a<TAB>b, framed as a line break, 00000003, the eight-digit
// CRC, a space and then the payload.
std::string Framed(const std::vector<std::string>& Fields) {
  std::string Payload;
  for (size_t I = 0; I < Fields.size(); ++I) {
    if (I > 0)
      Payload += '\t';
    AppendEscaped(Payload, Fields[I]);
  }
  const save::Record Sum = save::RecordOf(Payload);
  std::string Out = "\n";
  AppendHex(Out, Sum.Size);
  AppendHex(Out, Sum.Crc);
  Out += ' ';
  return Out + Payload;
}

std::string Seconds(UsageTime When) {
  return std::to_string(When.time_since_epoch().count());
}

// The payload of a whole line; nullopt for a torn or damaged one.
std::optional<std::string_view> Payload(std::string_view Line) {
  // The head is sixteen hex digits and a space. The size must equal the bytes after the head and
  // the CRC must match them, so a line cut short or joined to a torn one is refused.
  if (Line.size() < HeadSize || Line[HeadSize - 1] != ' ')
    return std::nullopt;
  const auto Size = ParseHex(Line.substr(0, 8));
  const auto Crc = ParseHex(Line.substr(8, 8));
  const std::string_view Body = Line.substr(HeadSize);
  if (!Size || !Crc || *Size != Body.size() || save::RecordOf(Body).Crc != *Crc)
    return std::nullopt;
  return Body;
}

// LastRecord is the index of the latest framed record that touched the key; it breaks ties between
// equal newest times.
struct KeyUses {
  UsageEntry Entry;
  size_t LastRecord = 0;
};

class LogBuilder {
public:
  // False for fields that make no record of ours.
  bool Take(const std::vector<std::string>& F, size_t Index) {
    if (F.size() < 3 || F[0].size() != 1)
      return false;
    const auto When = ParseNumber(F[1]);
    if (!When)
      return false;
    const UsageTime Time{std::chrono::seconds(*When)};
    std::u16string Key = FromUtf8(F[2]);
    switch (F[0][0]) {
    case static_cast<char>(UsageKind::Opened):
    case static_cast<char>(UsageKind::Registered):
      if (F.size() != 3)
        return false;
      Use(std::move(Key), 1, {Time}, Index);
      return true;
    // This record comes from compaction. Its count adds to the key's total, and its times join the
    // key's other times.
    case 's': {
      const auto Count = F.size() >= 4 ? ParseNumber(F[3]) : std::nullopt;
      if (!Count || *Count < 1)
        return false;
      std::vector<UsageTime> Times;
      for (size_t I = 4; I < F.size(); ++I) {
        const auto At = ParseNumber(F[I]);
        if (!At)
          return false;
        Times.emplace_back(std::chrono::seconds(*At));
      }
      Use(std::move(Key), static_cast<uint64_t>(*Count), std::move(Times), Index);
      return true;
    }
    case 'l': {
      const auto Line = F.size() >= 6 ? ParseNumber(F[3]) : std::nullopt;
      const auto Above = F.size() >= 6 ? ParseNumber(F[4]) : std::nullopt;
      // Above + 6 fields are needed: five in the head, Above lines, then the line itself. For
      // example, Above 2 needs at least 8 fields, and any more are lines after.
      if (!Line || !Above || *Line < 1 || *Above < 0 || static_cast<size_t>(*Above) + 6 > F.size())
        return false;
      LineContext Context;
      Context.Key = std::move(Key);
      Context.Line = *Line;
      const auto First = F.begin() + 5, Text = First + static_cast<std::ptrdiff_t>(*Above);
      Context.Before.assign(First, Text);
      Context.Text = *Text;
      Context.After.assign(Text + 1, F.end());
      // A later line record for the same key replaces the earlier one, and line records leave
      // LastRecord unchanged.
      FLines[Context.Key] = TimedLine{std::move(Context), Time};
      return true;
    }
    default:
      return false;
    }
  }

  // Times are sorted newest first and cut to LatestKept. Entries are ordered by their newest time,
  // newest first, with equal times broken by the later record. An entry whose summaries carried no
  // times sorts as the epoch, which places it last.
  UsageLog Done(size_t Skipped) {
    UsageLog Log;
    Log.Skipped = Skipped;
    std::vector<KeyUses*> Order;
    for (auto& [Key, Uses] : FUses) {
      auto& Latest = Uses.Entry.Latest;
      std::ranges::sort(Latest, std::greater<>());
      if (Latest.size() > LatestKept)
        Latest.resize(LatestKept);
      Order.push_back(&Uses);
    }
    std::ranges::sort(Order, [](const KeyUses* A, const KeyUses* B) {
      const UsageTime TA = A->Entry.Latest.empty() ? UsageTime{} : A->Entry.Latest.front();
      const UsageTime TB = B->Entry.Latest.empty() ? UsageTime{} : B->Entry.Latest.front();
      return TA != TB ? TA > TB : A->LastRecord > B->LastRecord;
    });
    for (KeyUses* Uses : Order)
      Log.Entries.push_back(std::move(Uses->Entry));
    // Lines leave in key order, as the map holds them.
    for (auto& [Key, Line] : FLines)
      Log.Lines.push_back(std::move(Line));
    return Log;
  }

private:
  // operator[] makes the entry on first use. Counts add up across records, and times pile up until
  // Done cuts them.
  void Use(std::u16string Key, uint64_t Count, std::vector<UsageTime> Times, size_t Index) {
    KeyUses& Uses = FUses[Key];
    Uses.Entry.Key = std::move(Key);
    Uses.Entry.Count += Count;
    Uses.Entry.Latest.insert(Uses.Entry.Latest.end(), Times.begin(), Times.end());
    Uses.LastRecord = Index;
  }

  std::map<std::u16string, KeyUses> FUses;
  std::map<std::u16string, TimedLine> FLines;
};

// Entry.Latest must hold a time, because its front, the newest, dates the record. CompactedUsage
// passes only entries that still have times.
std::string SummaryRecord(const UsageEntry& Entry) {
  std::vector<std::string> Fields{"s", Seconds(Entry.Latest.front()), ToUtf8(Entry.Key),
                                  std::to_string(Entry.Count)};
  for (const UsageTime When : Entry.Latest)
    Fields.push_back(Seconds(When));
  return Framed(Fields);
}

// The count of lines above lets Take find the line itself among the fields.
std::string LineRecord(const LineContext& Context, UsageTime When) {
  std::vector<std::string> Fields{"l", Seconds(When), ToUtf8(Context.Key),
                                  std::to_string(Context.Line),
                                  std::to_string(Context.Before.size())};
  Fields.insert(Fields.end(), Context.Before.begin(), Context.Before.end());
  Fields.push_back(Context.Text);
  Fields.insert(Fields.end(), Context.After.begin(), Context.After.end());
  return Framed(Fields);
}

// Every byte of the file at Path; empty when there is none.
platform::Result<std::string> WholeFile(std::u16string_view Path) {
  auto File = platform::OpenFileForReading(Path);
  if (platform::Failed(File))
    return platform::IsNotFound(File.Error()) ? platform::Result<std::string>(std::string())
                                              : platform::Result<std::string>(File.Error());
  std::string Bytes;
  std::array<char, 64 * 1024> Buffer{};
  for (;;) {
    const auto Read = platform::ReadSome(*File, Buffer);
    if (platform::Failed(Read))
      return Read.Error();
    if (*Read == 0)
      return Bytes;
    Bytes.append(Buffer.data(), *Read);
  }
}

// The store's lock file, waited for while another window holds it.
platform::Result<platform::FileHandle> TakeLock(std::u16string_view LockFile, uint32_t TimeoutMs) {
  // OpenLockFile is retried with a 2 ms pause until the deadline, TimeoutMs from now.
  const RetryPace Pace{.Pause = std::chrono::milliseconds(2),
                       .Deadline =
                           platform::SteadyClock::now() + std::chrono::milliseconds(TimeoutMs)};
  return RetriedWhileBusy(Pace, [&] { return platform::OpenLockFile(LockFile); });
}

// Out of memory (a store grown beyond reason) is an error like the system's.
template <class Call> auto NoThrow(Call&& Try) -> decltype(Try()) {
  try {
    return Try();
  } catch (const std::exception&) {
    return std::make_error_code(std::errc::not_enough_memory);
  }
}

} // namespace

// Empty lines, including the one before the first record's leading break, are skipped without
// being counted. Lines that fail the frame check or Take count in Skipped. Index advances for
// every framed line.
UsageLog ReadUsageLog(std::string_view Bytes) {
  LogBuilder Builder;
  size_t Skipped = 0, Index = 0;
  for (size_t Start = 0; Start <= Bytes.size();) {
    const size_t End = std::min(Bytes.find('\n', Start), Bytes.size());
    const std::string_view Line = Bytes.substr(Start, End - Start);
    Start = End + 1;
    if (Line.empty())
      continue;
    const auto Body = Payload(Line);
    if (!Body || !Builder.Take(SplitFields(*Body), Index++))
      ++Skipped;
  }
  return Builder.Done(Skipped);
}

std::string UsageRecord(UsageKind Kind, std::u16string_view Key, UsageTime When) {
  return Framed({std::string(1, static_cast<char>(Kind)), Seconds(When), ToUtf8(Key)});
}

// A registration with a line is written as two records in one append: the plain registration,
// which adds to the count, then the line record.
std::string UsageRecord(const LineContext& Context, UsageTime When) {
  return UsageRecord(UsageKind::Registered, Context.Key, When) + LineRecord(Context, When);
}

// Decay is Count times the mean of 0.975^age over the kept times, with age in days. Example: Count
// 10 with times 0 and 28 days old scores 10 × (1 + 0.49) / 2 ≈ 7.5.
double Frecency(Ranker How, const UsageEntry& Entry, UsageTime Now) {
  if (Entry.Latest.empty())
    return 0;
  const auto AgeOf = [&](UsageTime When) {
    // A time later than Now counts as age 0.
    return std::chrono::duration<double, std::ratio<86400>>(std::max(Now - When, {})).count();
  };
  if (How == Ranker::Decay) {
    double Sum = 0;
    for (const UsageTime When : Entry.Latest)
      Sum += std::pow(0.975, AgeOf(When));
    return static_cast<double>(Entry.Count) * Sum / static_cast<double>(Entry.Latest.size());
  }
  const double Days = AgeOf(Entry.Latest.front());
  // Otherwise the score is Count times a factor from the newest use's age: 4 within an hour, 2
  // within a day, 0.5 within a week and 0.25 after that. Count 3 last used two days ago scores
  // 1.5.
  const double Factor = Days <= 1.0 / 24 ? 4 : Days <= 1 ? 2 : Days <= 7 ? 0.5 : 0.25;
  return static_cast<double>(Entry.Count) * Factor;
}

std::vector<std::u16string> TopKeys(std::span<const UsageEntry> Entries, Ranker How, UsageTime Now,
                                    size_t N) {
  // Entries come newest first: a stable sort leaves ties to the one used last.
  std::vector<std::pair<double, const UsageEntry*>> Scored;
  Scored.reserve(Entries.size());
  for (const UsageEntry& Entry : Entries)
    Scored.emplace_back(Frecency(How, Entry, Now), &Entry);
  std::ranges::stable_sort(Scored, std::greater<>(), [](const auto& S) { return S.first; });
  std::vector<std::u16string> Keys;
  for (size_t I = 0; I < std::min(N, Scored.size()); ++I)
    Keys.push_back(Scored[I].second->Key);
  return Keys;
}

// Times older than MaxAge are dropped, and an entry left with none is dropped too. A line record
// survives only if it is no older than Oldest and its key is still kept; it then follows its key's
// summary.
std::string CompactedUsage(const UsageLog& Log, UsageTime Now) {
  const UsageTime Oldest = Now - MaxAge;
  std::vector<UsageEntry> Kept;
  for (const UsageEntry& Entry : Log.Entries) {
    UsageEntry Recent = Entry;
    std::erase_if(Recent.Latest, [&](UsageTime When) { return When < Oldest; });
    if (!Recent.Latest.empty())
      Kept.push_back(std::move(Recent));
  }
  std::map<std::u16string_view, std::string> Lines;
  for (const TimedLine& Line : Log.Lines)
    if (Line.When >= Oldest)
      Lines[Line.Context.Key] = LineRecord(Line.Context, Line.When);
  std::vector<std::string> Records;
  size_t Total = 0;
  for (const UsageEntry& Entry : Kept) {
    Records.push_back(SummaryRecord(Entry));
    const auto Line = Lines.find(Entry.Key);
    if (Line != Lines.end())
      Records.back() += Line->second;
    Total += Records.back().size();
  }
  // Over the bound: the keys of least frecency go, with their lines.
  std::vector<size_t> Order(Kept.size());
  for (size_t I = 0; I < Order.size(); ++I)
    Order[I] = I;
  // Records are emptied from the lowest frecency up until Total is within KeepAtMost, and an
  // emptied record adds nothing to the output.
  std::ranges::stable_sort(Order, std::less<>(),
                           [&](size_t I) { return Frecency(FrequentRanker, Kept[I], Now); });
  for (size_t I = 0; I < Order.size() && Total > KeepAtMost; ++I) {
    Total -= Records[Order[I]].size();
    Records[Order[I]].clear();
  }
  // Oldest first, so that the order of the records still tells the latest use.
  std::string Out;
  Out.reserve(Total);
  // Kept runs newest first, so walking it backwards writes the newest last.
  for (auto Record = Records.rbegin(); Record != Records.rend(); ++Record)
    Out += *Record;
  return Out;
}

std::optional<LineContext> LineContextAt(std::string_view File, int64_t Line, std::u16string Key) {
  if (Line < 1)
    return std::nullopt;
  std::vector<std::string_view> Lines;
  for (size_t Start = 0; Start <= File.size();) {
    size_t End = std::min(File.find('\n', Start), File.size());
    std::string_view Text = File.substr(Start, End - Start);
    if (!Text.empty() && Text.back() == '\r')
      Text.remove_suffix(1);
    // Text that ends with a line break has no empty line after it, so a\n has one line, while an
    // empty File has one empty line.
    if (End == File.size() && Text.empty() && !Lines.empty())
      break; // the break that ends the last line starts none
    Lines.push_back(Text);
    if (static_cast<int64_t>(Lines.size()) >= Line + 2)
      break;
    Start = End + 1;
  }
  if (static_cast<int64_t>(Lines.size()) < Line)
    return std::nullopt;
  const auto At = static_cast<size_t>(Line - 1);
  LineContext Context;
  Context.Key = std::move(Key);
  Context.Line = Line;
  Context.Text = std::string(Lines[At]);
  for (size_t I = At >= 2 ? At - 2 : 0; I < At; ++I)
    Context.Before.emplace_back(Lines[I]);
  for (size_t I = At + 1; I < Lines.size(); ++I)
    Context.After.emplace_back(Lines[I]);
  return Context;
}

UsageStore::UsageStore(std::u16string Folder, uint32_t LockTimeoutMs)
    : FFolder(std::move(Folder)), FFile(save::InFolder(FFolder, u"usage.log")),
      FLockTimeoutMs(LockTimeoutMs) {}

std::error_code UsageStore::Append(const std::string& Bytes, UsageTime Now) {
  // Where the platform forbids a recent-documents history, nothing is recorded and success is
  // returned.
  if (platform::RecentDocsHistoryForbidden())
    return {};
  // The folder is made once; a failure shows in the lock's error.
  (void)platform::MakeDirectory(FFolder);
  auto Lock = TakeLock(FFile + u".lock", FLockTimeoutMs);
  if (platform::Failed(Lock))
    return Lock.Error();
  uint64_t Size = 0;
  {
    auto File = platform::OpenFileForAppending(FFile);
    if (platform::Failed(File))
      return File.Error();
    if (const std::error_code Error = platform::WriteOnce(*File, Bytes))
      return Error;
    const auto Written = platform::FileSize(*File);
    // The size is read through the same handle after the write. A size that cannot be read counts
    // as 0, which skips compaction.
    Size = Written ? *Written : 0;
    if (const std::error_code Error = platform::CloseFile(*File))
      return Error;
  }
  // Compaction runs only after the record is in and while the lock is still held.
  if (Size <= CompactAbove)
    return {};
  // The record is in; a compaction that fails leaves the file as it was, to be tried again.
  const auto Held = WholeFile(FFile);
  if (platform::Failed(Held))
    return {};
  const std::string Compacted = CompactedUsage(ReadUsageLog(*Held), Now);
  const std::u16string New = FFile + u".~new";
  (void)platform::RemoveFile(New); // left by a compaction cut short; the lock is ours
  auto File = platform::CreateNewFile(New);
  if (platform::Failed(File))
    return {};
  // The file is flushed before it is closed and moved. On a failed write, it is discarded and the
  // old log stays.
  if (platform::Failed(platform::WriteOnce(*File, Compacted)) ||
      platform::Failed(platform::FlushFile(*File))) {
    (void)platform::DiscardFile(*File);
    return {};
  }
  if (platform::Failed(platform::CloseFile(*File)) ||
      platform::Failed(platform::MoveFileTo(New, FFile, /*ReplaceExisting=*/true)))
    (void)platform::RemoveFile(New);
  // Compaction failures still return success, since the record itself was written.
  return {};
}

std::error_code UsageStore::Record(UsageKind Kind, std::u16string_view Key, UsageTime Now) {
  // NoThrow turns an exception from building the record or appending it into an error code.
  return NoThrow([&] { return Append(UsageRecord(Kind, Key, Now), Now); });
}

std::error_code UsageStore::Record(const LineContext& Context, UsageTime Now) {
  return NoThrow([&] { return Append(UsageRecord(Context, Now), Now); });
}

platform::Result<UsageLog> UsageStore::Read() const {
  return NoThrow([&]() -> platform::Result<UsageLog> {
    // The log is read without taking the lock; a record torn mid-append fails the frame check and
    // is skipped.
    const auto Bytes = WholeFile(FFile);
    if (platform::Failed(Bytes))
      return Bytes.Error();
    return ReadUsageLog(*Bytes);
  });
}

platform::Result<std::vector<std::u16string>> UsageStore::Recent(size_t N) const {
  return NoThrow([&]() -> platform::Result<std::vector<std::u16string>> {
    const auto Log = Read();
    if (platform::Failed(Log))
      return Log.Error();
    std::vector<std::u16string> Keys;
    // ReadUsageLog returns entries newest first, so the first N are the most recent.
    for (size_t I = 0; I < std::min(N, Log->Entries.size()); ++I)
      Keys.push_back(Log->Entries[I].Key);
    return Keys;
  });
}

platform::Result<std::vector<std::u16string>> UsageStore::Frequent(size_t N, UsageTime Now) const {
  return NoThrow([&]() -> platform::Result<std::vector<std::u16string>> {
    const auto Log = Read();
    if (platform::Failed(Log))
      return Log.Error();
    return TopKeys(Log->Entries, FrequentRanker, Now, N);
  });
}

platform::Result<std::optional<LineContext>> UsageStore::LineOf(std::u16string_view Key) const {
  return NoThrow([&]() -> platform::Result<std::optional<LineContext>> {
    const auto Log = Read();
    if (platform::Failed(Log))
      return Log.Error();
    // The log keeps at most one line per key, so the first match is the only one.
    for (const TimedLine& Line : Log->Lines)
      if (Line.Context.Key == Key)
        return std::optional<LineContext>(Line.Context);
    return std::optional<LineContext>();
  });
}

std::error_code UsageStore::Clear() {
  return NoThrow([&]() -> std::error_code {
    auto Lock = TakeLock(FFile + u".lock", FLockTimeoutMs);
    // A lock that fails as not found means there is nothing to clear, and so does a missing log
    // file.
    if (platform::Failed(Lock))
      return platform::IsNotFound(Lock.Error()) ? std::error_code() : Lock.Error();
    const std::error_code Error = platform::RemoveFile(FFile);
    return platform::IsNotFound(Error) ? std::error_code() : Error;
  });
}

} // namespace marigold
