#include "lib/FileUnit.h"

#include "base/Errors.h"
#include "base/LongPath.h"
#include "base/TextFormat.h"
#include "lib/FileNameUnit.h"
#include "lib/Retry.h"
#include "lib/SystemError.h"
#include "platform/Ansi.h"
#include "platform/Error.h"
#include "platform/Files.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace marigold {

namespace {

// A longer path, or one that a NUL would cut short, is never handed to the platform.
bool UsablePath(std::u16string_view Path) {
  return FitsPathField(Path) && Path.find(u'\0') == std::u16string_view::npos;
}

// Each carries the system's error where the system refused; none where our own rule did.
[[noreturn]] void FailFind(std::u16string_view Path, std::error_code Error = {}) {
  throw Exception(u"Error:FindFile " + std::u16string(Path), Error);
}
[[noreturn]] void FailLoad(std::u16string_view Path, std::error_code Error = {}) {
  throw LoadError(Path, Error);
}
[[noreturn]] void FailSave(std::u16string_view Path, std::error_code Error = {}) {
  throw SaveError(Path, Error);
}

// Index where the file name starts; Path.size() when Path names no file a save writes: nothing
// behind its last separator, or a "/" there, which the system would take for one.
size_t NameStart(std::u16string_view Path) {
  const size_t Start = FileNameStart(Path);
  return Path.find(u'/', Start) == std::u16string_view::npos ? Start : Path.size();
}

uint32_t NextToken() {
  static std::atomic<uint32_t> Counter{0};
  auto Ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  return static_cast<uint32_t>(Ticks) * 2654435761u + Counter.fetch_add(1);
}

// A name beside Path for the temporary file: "~" and up to eight hex digits, as many as the
// path field leaves room for. Used where a name that says what it holds does not fit.
std::u16string TemporarySibling(std::u16string_view Path, uint32_t Token) {
  std::u16string Name = u"~";
  AppendHex(Name, Token, 8, HexCase::Lower);
  const size_t Folder = NameStart(Path);
  const size_t Room = PathField - 1 - Folder;
  if (Name.size() > Room)
    Name.erase(1, Name.size() - Room);
  return std::u16string(Path.substr(0, Folder)) + Name;
}

// The size and CRC-32 of some bytes: written into the name of a copy, they prove it complete.
struct Record {
  uint32_t Size = 0;
  uint32_t Crc = 0;
  bool operator==(const Record&) const = default;
};

Record RecordOf(std::string_view Bytes) {
  uint32_t Crc = 0xFFFFFFFFu;
  for (const char Byte : Bytes) {
    Crc ^= static_cast<uint8_t>(Byte);
    for (int Bit = 0; Bit < 8; ++Bit)
      Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
  }
  return {static_cast<uint32_t>(Bytes.size()), ~Crc};
}

// The files a save makes, named "<file>.~" + kind + records + "." + four hex digits, so that a
// later command knows them: the new content on its way in (n, one record), the former file as
// the replace's backup (b, one record), the copy kept while the file is rewritten in place (c,
// the former content's record and the new content's).
enum class CopyKind : char16_t { New = u'n', Backup = u'b', Former = u'c' };

std::u16string CopySuffix(CopyKind Kind, std::initializer_list<Record> Records) {
  std::u16string Suffix = u".~";
  Suffix += static_cast<char16_t>(Kind);
  for (const Record& R : Records) {
    AppendHex(Suffix, R.Size, 8, HexCase::Lower);
    AppendHex(Suffix, R.Crc, 8, HexCase::Lower);
  }
  Suffix += u'.';
  AppendHex(Suffix, NextToken() & 0xFFFFu, 4, HexCase::Lower);
  return Suffix;
}

struct CopyName {
  CopyKind Kind{};
  Record Content;           // what the copy holds
  std::optional<Record> To; // for a copy kept during a rewrite in place: what was being written
};

std::optional<uint32_t> Hex8(std::u16string_view Text) {
  uint32_t Value = 0;
  for (const char16_t C : Text) {
    const int Digit = C >= u'0' && C <= u'9'   ? C - u'0'
                      : C >= u'a' && C <= u'f' ? C - u'a' + 10
                                               : -1;
    if (Digit < 0)
      return std::nullopt;
    Value = Value * 16 + static_cast<uint32_t>(Digit);
  }
  return Value;
}

// The suffix behind the file's own name, as CopySuffix made it; nothing for any other name.
std::optional<CopyName> ParseCopySuffix(std::u16string_view Suffix) {
  if (Suffix.size() < 3 || !Suffix.starts_with(u".~"))
    return std::nullopt;
  const auto Kind = static_cast<CopyKind>(Suffix[2]);
  const size_t Records = Kind == CopyKind::Former ? 2 : 1;
  if ((Kind != CopyKind::New && Kind != CopyKind::Backup && Kind != CopyKind::Former) ||
      Suffix.size() != 3 + 16 * Records + 5 || Suffix[3 + 16 * Records] != u'.' ||
      !Hex8(Suffix.substr(4 + 16 * Records)))
    return std::nullopt;
  std::vector<Record> Found;
  for (size_t I = 0; I < Records; ++I) {
    const auto Size = Hex8(Suffix.substr(3 + 16 * I, 8));
    const auto Crc = Hex8(Suffix.substr(11 + 16 * I, 8));
    if (!Size || !Crc)
      return std::nullopt;
    Found.push_back({*Size, *Crc});
  }
  CopyName Name{Kind, Found[0], std::nullopt};
  if (Records == 2)
    Name.To = Found[1];
  return Name;
}

// The name in the user's own folder under which copies of Target are kept: a key of its path.
std::u16string CopyKey(std::u16string_view Target) {
  const uint64_t Hash = CaseFoldedPathHash(Target);
  std::u16string Key;
  AppendHex(Key, Hash, 16, HexCase::Lower);
  return Key;
}

std::u16string InFolder(std::u16string_view Folder, std::u16string_view Name) {
  std::u16string Path(Folder);
  if (!Path.empty() && Path.back() != u'\\')
    Path += u'\\';
  return Path + std::u16string(Name);
}

// What a save records in the user's own folder before it makes any copy, so that a later command
// takes only copies this user's saves made: the name in the file carries no proof of its maker.
// The folder is the user's own; nobody else can put a record there.
struct SaveRecord {
  std::u16string Path;        // the record's own file
  int64_t Started = 0;        // when the save began: the newest save's copies come first
  std::optional<Record> From; // the file it replaced; none where there was no file
  Record To;                  // what it wrote
  bool InPlace = false;       // a rewrite in place, which keeps a copy of From
  std::string New;            // for a rewrite in place: the bytes written, to tell a torn file
};

SaveRecord SaveRecordOf(std::optional<Record> From, std::string_view Data, bool InPlace) {
  SaveRecord R;
  R.From = From;
  R.To = RecordOf(Data);
  R.InPlace = InPlace;
  if (InPlace)
    R.New = std::string(Data);
  return R;
}

constexpr std::u16string_view RecordTag = u".r";
constexpr std::string_view RecordHead = "marigold-save 1\n";

std::u16string RecordsPattern(std::u16string_view Target, std::u16string_view CopyFolder) {
  return InFolder(CopyFolder, CopyKey(Target) + std::u16string(RecordTag) + u"*");
}

void AppendNumber(std::string& Text, int64_t Value) {
  Text += std::to_string(Value);
}

std::string RecordText(const SaveRecord& R) {
  std::string Text(RecordHead);
  Text += "started ";
  AppendNumber(Text, R.Started);
  Text += "\nfrom ";
  if (R.From) {
    AppendNumber(Text, R.From->Size);
    Text += ' ';
    AppendNumber(Text, R.From->Crc);
  } else {
    Text += '-';
  }
  Text += "\nto ";
  AppendNumber(Text, R.To.Size);
  Text += ' ';
  AppendNumber(Text, R.To.Crc);
  Text += R.InPlace ? "\ninplace 1\n\n" : "\ninplace 0\n\n";
  return Text + R.New;
}

// The record's fields; nothing for a record cut short (its save then made no copy yet).
std::optional<SaveRecord> ParseRecord(std::string_view Text) {
  if (!Text.starts_with(RecordHead))
    return std::nullopt;
  const size_t End = Text.find("\n\n");
  if (End == std::string_view::npos)
    return std::nullopt;
  std::string_view Fields = Text.substr(RecordHead.size(), End + 1 - RecordHead.size());
  const auto Next = [&](std::string_view Key, bool Dash = false) -> std::optional<int64_t> {
    if (!Fields.starts_with(Key) || Fields.size() <= Key.size() || Fields[Key.size()] != ' ')
      return std::nullopt;
    Fields.remove_prefix(Key.size() + 1);
    if (Dash && Fields.starts_with("-\n")) {
      Fields.remove_prefix(2);
      return -1;
    }
    int64_t Value = 0;
    const auto [Stop, Error] = std::from_chars(Fields.data(), Fields.data() + Fields.size(), Value);
    if (Error != std::errc() || Value < 0 || (*Stop != ' ' && *Stop != '\n'))
      return std::nullopt;
    Fields.remove_prefix(static_cast<size_t>(Stop - Fields.data()) + 1);
    return Value;
  };
  const auto Number = [&]() -> std::optional<uint32_t> {
    int64_t Value = 0;
    const auto [Stop, Error] = std::from_chars(Fields.data(), Fields.data() + Fields.size(), Value);
    if (Error != std::errc() || Value < 0 || Value > UINT32_MAX || *Stop != '\n')
      return std::nullopt;
    Fields.remove_prefix(static_cast<size_t>(Stop - Fields.data()) + 1);
    return static_cast<uint32_t>(Value);
  };
  SaveRecord R;
  const auto Started = Next("started");
  if (!Started)
    return std::nullopt;
  R.Started = *Started;
  const auto FromSize = Next("from", true);
  if (!FromSize || *FromSize > UINT32_MAX)
    return std::nullopt;
  if (*FromSize >= 0) {
    const auto Crc = Number();
    if (!Crc)
      return std::nullopt;
    R.From = Record{static_cast<uint32_t>(*FromSize), *Crc};
  }
  const auto ToSize = Next("to");
  const auto ToCrc = ToSize ? Number() : std::nullopt;
  const auto InPlace = ToCrc ? Next("inplace") : std::nullopt;
  if (!ToCrc || *ToSize > UINT32_MAX || !InPlace || *InPlace > 1 || !Fields.empty())
    return std::nullopt;
  R.To = {static_cast<uint32_t>(*ToSize), *ToCrc};
  R.InPlace = *InPlace == 1;
  R.New = std::string(Text.substr(End + 2));
  if (R.InPlace && (!R.From || RecordOf(R.New) != R.To))
    return std::nullopt;
  return R;
}

// Whether the save that R records made a copy so named.
bool Made(const SaveRecord& R, const CopyName& Name) {
  switch (Name.Kind) {
  case CopyKind::New:
    return !R.InPlace && Name.Content == R.To;
  case CopyKind::Backup:
    return !R.InPlace && R.From == Name.Content;
  case CopyKind::Former:
    return R.InPlace && R.From == Name.Content && Name.To == R.To;
  }
  return false;
}

// A name beside Target that says what it holds; a bare temporary name where that does not fit.
std::u16string OurSibling(std::u16string_view Target, CopyKind Kind, Record Content) {
  std::u16string Name = std::u16string(Target) + CopySuffix(Kind, {Content});
  return UsablePath(Name) ? Name : TemporarySibling(Target, NextToken());
}

// The attributes of what is at Path; none when nothing is (only "not found" says so: any other
// failure of the look-up is the system's error, never taken for absence).
platform::Result<std::optional<uint32_t>> AttributesIfAny(std::u16string_view Path) {
  const auto Attributes = platform::FileAttributes(Path);
  if (Attributes)
    return std::optional<uint32_t>(*Attributes);
  if (platform::IsNotFound(Attributes.Error()))
    return std::optional<uint32_t>();
  return Attributes.Error();
}

// Writes Bytes where the file stands, cuts it there when Cut, and flushes it to the disk.
std::error_code WriteFlushed(platform::FileHandle& File, std::string_view Bytes, bool Cut = false) {
  std::error_code Error = Bytes.empty() ? std::error_code() : platform::WriteOnce(File, Bytes);
  if (!Error && Cut)
    Error = platform::TruncateHere(File);
  if (!Error)
    Error = platform::FlushFile(File);
  return Error;
}

// The hidden, system, not-indexed, offline and temporary bits of the former file, put back on the
// file now in its place, with the archive bit set: the content changed, and backup tools that go
// by the bit must see it (ReplaceFileW would keep a cleared one).
void KeepAttributes(std::u16string_view Target, uint32_t Former) {
  constexpr uint32_t Kept = platform::AttributeHidden | platform::AttributeSystem |
                            platform::AttributeNotContentIndexed | 0x1000 /* offline */ |
                            0x100 /* temporary */;
  constexpr uint32_t Settable = Kept | platform::AttributeArchive;
  const uint32_t Wanted = (Former & Kept) | platform::AttributeArchive;
  const auto Now = platform::FileAttributes(Target);
  if (Now && (*Now & Settable) != Wanted)
    (void)platform::ChangeFileAttributes(Target, Wanted);
}

struct FoundCopy {
  std::u16string Path;
  CopyName Name;
  uint64_t Size = 0; // on the disk, as listed
};

// Every entry matching Pattern; a listing the system refuses is the load error, never "none".
std::vector<platform::DirectoryEntry> Listed(const std::u16string& Pattern) {
  auto Entries = platform::FindEntries(Pattern);
  if (!Entries)
    throw LoadError(Pattern, Entries.Error());
  return std::move(*Entries);
}

// The files named as a save of Target names its copies, beside it and in CopyFolder: whose they
// are is for the records to say.
std::vector<FoundCopy> CopiesOf(std::u16string_view Target, std::u16string_view CopyFolder) {
  std::vector<FoundCopy> Copies;
  const size_t Folder = NameStart(Target);
  const std::pair<std::u16string, std::u16string> Places[] = {
      {std::u16string(Target.substr(0, Folder)), std::u16string(Target.substr(Folder))},
      {CopyFolder.empty() ? std::u16string() : InFolder(CopyFolder, u""), CopyKey(Target)},
  };
  for (const auto& [Place, Base] : Places) {
    if (&Place != &Places[0].first && CopyFolder.empty())
      continue;
    const std::u16string Pattern = Place + Base + u".~*";
    if (!UsablePath(Pattern))
      continue;
    for (const platform::DirectoryEntry& Entry : Listed(Pattern)) {
      if ((Entry.Attributes & platform::AttributeDirectory) || Entry.Name.size() <= Base.size())
        continue;
      if (const auto Name = ParseCopySuffix(std::u16string_view(Entry.Name).substr(Base.size())))
        Copies.push_back({Place + Entry.Name, *Name, Entry.Size});
    }
  }
  return Copies;
}

// The records of saves of Target in CopyFolder, the newest first; records cut short (their
// save ended before it made a copy) in Unreadable.
std::vector<SaveRecord> RecordsOf(std::u16string_view Target, std::u16string_view CopyFolder,
                                  std::vector<std::u16string>* Unreadable = nullptr) {
  std::vector<SaveRecord> Records;
  if (CopyFolder.empty())
    return Records;
  const std::u16string Pattern = RecordsPattern(Target, CopyFolder);
  if (!UsablePath(Pattern))
    return Records;
  // A record holds at most a settings file's new bytes and a line; one far larger is no record
  // a save wrote, and is never read.
  constexpr uint64_t MostRecordBytes = uint64_t{256} << 20;
  for (const platform::DirectoryEntry& Entry : Listed(Pattern)) {
    if ((Entry.Attributes & platform::AttributeDirectory) || Entry.Size > MostRecordBytes)
      continue;
    const std::u16string Path = InFolder(CopyFolder, Entry.Name);
    std::string Text;
    try {
      Text = LoadAnsiStringFromFile(Path);
    } catch (const Exception& E) {
      if (platform::IsNotFound(E.Code()))
        continue;
      throw LoadError(Path, E.Code());
    }
    if (auto R = ParseRecord(Text)) {
      R->Path = Path;
      Records.push_back(std::move(*R));
    } else if (Unreadable) {
      Unreadable->push_back(Path);
    }
  }
  std::stable_sort(Records.begin(), Records.end(),
                   [](const SaveRecord& A, const SaveRecord& B) { return A.Started > B.Started; });
  return Records;
}

// The newest record that proves Copy ours: made by a save that recorded it, its size on the disk
// the one recorded (any other is never read, however large).
const SaveRecord* ProvenBy(const std::vector<SaveRecord>& Records, const FoundCopy& Copy) {
  if (Copy.Size != Copy.Name.Content.Size)
    return nullptr;
  for (const SaveRecord& R : Records)
    if (Made(R, Copy.Name))
      return &R;
  return nullptr;
}

// The copy's bytes when they are what its name says: a copy cut short is never taken. One that
// cannot be read now throws the load error, so that nothing is decided without it.
std::optional<std::string> CompleteBytes(const FoundCopy& Copy) {
  std::string Bytes;
  try {
    Bytes = LoadAnsiStringFromFile(Copy.Path);
  } catch (const Exception& E) {
    if (!platform::IsNotFound(E.Code()))
      throw LoadError(Copy.Path, E.Code());
    return std::nullopt; // gone meanwhile
  }
  if (RecordOf(Bytes) == Copy.Name.Content)
    return Bytes;
  return std::nullopt;
}

// A save's record, written and flushed before the save makes a copy; removed when the save ends
// unless a copy it proves is still there (a delete refused, a share gone): then a later command
// finds that copy ours. Nothing is recorded without a folder for copies, and such a save's
// copies are never taken.
class RecordKept {
public:
  RecordKept(std::u16string_view Target, std::u16string_view CopyFolder, SaveRecord Record)
      : FTarget(Target), FCopyFolder(CopyFolder), FRecord(std::move(Record)) {
    if (CopyFolder.empty())
      return;
    (void)platform::MakeDirectory(CopyFolder); // the user's own folder, silently where it exists
    FRecord.Started = std::chrono::system_clock::now().time_since_epoch().count();
    const std::string Text = RecordText(FRecord);
    for (int Tries = 0; Tries < 8; ++Tries) {
      std::u16string Name = CopyKey(Target) + std::u16string(RecordTag);
      AppendHex(Name, NextToken(), 8, HexCase::Lower);
      const std::u16string RecordPath = InFolder(CopyFolder, Name);
      if (!UsablePath(RecordPath))
        break;
      auto File = platform::CreateNewFile(RecordPath);
      if (!File) {
        if (platform::FileAttributes(RecordPath))
          continue; // a clash of names
        break;
      }
      if (platform::Failed(WriteFlushed(*File, Text))) {
        (void)platform::DiscardFile(*File);
        break;
      }
      if (platform::Failed(platform::CloseFile(*File))) {
        (void)platform::RemoveFile(RecordPath);
        break;
      }
      FRecord.Path = RecordPath;
      return;
    }
    // Not recorded (the user's folder refuses): the save goes on, and a copy it leaves is named
    // to the user instead of taken.
  }
  RecordKept(const RecordKept&) = delete;
  RecordKept& operator=(const RecordKept&) = delete;
  ~RecordKept() {
    if (FRecord.Path.empty())
      return;
    try {
      for (const FoundCopy& Copy : CopiesOf(FTarget, FCopyFolder))
        if (Made(FRecord, Copy.Name))
          return;
    } catch (...) {
      return; // kept: the next command looks again
    }
    (void)platform::RemoveFile(FRecord.Path);
  }

private:
  std::u16string FTarget, FCopyFolder;
  SaveRecord FRecord;
};

// Writes Bytes over the existing file Target from its start and cuts it there; Touched tells
// whether the file was opened for it, so that its bytes may have changed.
std::error_code WriteOver(std::u16string_view Target, std::string_view Bytes, bool& Touched) {
  auto File = platform::OpenFileForRewriting(Target);
  if (!File)
    return File.Error();
  Touched = true;
  const std::error_code Error = WriteFlushed(*File, Bytes, /*Cut=*/true);
  const std::error_code CloseError = platform::CloseFile(*File);
  return Error ? Error : CloseError;
}

// Rewrites Target in place, for a file that must keep its identity (a link, more than one name)
// or a folder that takes no new file. Before the first byte is overwritten a complete, flushed
// copy of the former bytes exists, beside the file or else in CopyFolder; it goes once the
// rewrite is flushed, or once the former bytes are written back. Where neither could be written
// (a share that went), it stays: the next command puts it back (RecoverInterruptedSave).
void RewriteKeepingCopy(std::u16string_view Path, std::u16string_view Target,
                        std::string_view Former, std::string_view Data,
                        std::u16string_view CopyFolder, uint32_t FormerAttributes) {
  const RecordKept Kept(Target, CopyFolder, SaveRecordOf(RecordOf(Former), Data, true));
  const std::u16string Suffix = CopySuffix(CopyKind::Former, {RecordOf(Former), RecordOf(Data)});
  std::u16string CopyPath = std::u16string(Target) + Suffix;
  platform::Result<platform::FileHandle> Copy = platform::AccessDenied();
  std::error_code Error = platform::AccessDenied();
  if (UsablePath(CopyPath)) {
    Copy = platform::CreateNewFile(CopyPath);
    Error = Copy.Error();
  }
  if (!Copy && !CopyFolder.empty()) {
    (void)platform::MakeDirectory(CopyFolder); // the user's own folder, silently where it exists
    CopyPath = InFolder(CopyFolder, CopyKey(Target) + Suffix);
    if (UsablePath(CopyPath)) {
      Copy = platform::CreateNewFile(CopyPath);
      Error = Copy.Error();
    }
  }
  if (!Copy)
    FailSave(Path, Error);
  if ((Error = WriteFlushed(*Copy, Former))) {
    (void)platform::DiscardFile(*Copy);
    FailSave(Path, Error);
  }
  bool Touched = false;
  if ((Error = WriteOver(Target, Data, Touched))) {
    bool Again = false;
    if (!Touched || platform::Succeeded(WriteOver(Target, Former, Again)))
      (void)platform::DiscardFile(*Copy);
    else
      (void)platform::CloseFile(*Copy); // the only whole copy of the former file
    FailSave(Path, Error);
  }
  KeepAttributes(Target, FormerAttributes);
  if (platform::Failed(platform::DiscardFile(*Copy)))
    (void)platform::RemoveFile(CopyPath);
}

// The file that Path, with these attributes, leads to: see LinkTarget.
std::u16string TargetOf(std::u16string_view Path, uint32_t Attributes) {
  if (!(Attributes & platform::AttributeReparsePoint))
    return std::u16string(Path);
  const auto Final = platform::FinalPathName(Path);
  return Final ? PathFromFinalName(*Final) : std::u16string(Path);
}

// Removes a file of ours (none when Ours is empty) once Target is known to be in place;
// otherwise it may hold the only copy, and stays.
void RemoveIfTargetStands(std::u16string_view Target, std::u16string_view Ours) {
  if (Ours.empty())
    return;
  const auto Present = PresenceOf(Target);
  if (Present && *Present == Presence::File)
    (void)platform::RemoveFile(Ours); // housekeeping, silent
}

// MoveFileExW, tried again while another program has either file open: Windows refuses a move
// over a file that is open at all.
std::error_code MoveWhenFree(std::u16string_view From, std::u16string_view To,
                             bool ReplaceExisting) {
  return RetriedWhileBusy(WhileFileIsHeld,
                          [&] { return platform::MoveFileTo(From, To, ReplaceExisting); });
}

// Puts the complete Replacement in the place of the existing Target, as Windows allows it
// wherever the file lives. Where ReplaceFileW gets half-way (1176, 1177) the replacement is moved
// into place, else the former file is put back from the backup; where it is not supported, a
// plain move replaces. Each step is tried again briefly while another program holds the file
// (1175 and 1224 included: both files keep their names then). The backup's name says what it
// holds, so that a command after a crash between the steps finds it.
std::error_code ReplaceExisting(std::u16string_view Target, std::u16string_view Replacement,
                                std::string_view Former, uint32_t FormerAttributes) {
  std::u16string Backup = OurSibling(Target, CopyKind::Backup, RecordOf(Former));
  if (Backup == Replacement)
    Backup.clear(); // no room for a second name beside the longest paths: none is kept
  const std::error_code Error = Retried(
      WhileFileIsHeld, [&] { return platform::ReplaceFileWith(Target, Replacement, Backup); },
      [](std::error_code Refused) {
        return platform::ReplaceFailureOf(Refused) == platform::ReplaceFailure::NothingMoved &&
               platform::IsBusy(Refused);
      });
  const bool MoveInstead =
      platform::ReplaceFailureOf(Error) != platform::ReplaceFailure::NothingMoved;
  // Half-way or not supported: a plain move puts the replacement in place.
  if (!Error || (MoveInstead && platform::Succeeded(MoveWhenFree(Replacement, Target,
                                                                 /*ReplaceExisting=*/true)))) {
    KeepAttributes(Target, FormerAttributes);
    RemoveIfTargetStands(Target, Backup);
    return {};
  }
  if (MoveInstead) {
    const auto Present = PresenceOf(Target);
    if (Present && *Present == Presence::Absent && !Backup.empty())
      (void)MoveWhenFree(Backup, Target, /*ReplaceExisting=*/false); // back in place
  }
  RemoveIfTargetStands(Target, Backup);
  return Error;
}

} // namespace

platform::Result<Presence> PresenceOf(std::u16string_view Path) {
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
  if (const std::error_code Error = platform::CloseFile(*File))
    FailLoad(Path, Error);
  Data.resize(Filled);
  return Data;
}

void SaveAnsiStringToFile(std::u16string_view Path, std::string_view Data, SaveMode Mode,
                          std::u16string_view CopyFolder) {
  if (!UsablePath(Path) || NameStart(Path) == Path.size())
    FailSave(Path);
  // A look-up that cannot tell what is there stops the save before anything is written.
  const auto Found = AttributesIfAny(Path);
  if (!Found)
    FailSave(Path, Found.Error());
  const std::u16string Target = *Found ? TargetOf(Path, **Found) : std::u16string(Path);
  if (!UsablePath(Target))
    FailSave(Path);
  const auto Looked = Target == Path ? Found : AttributesIfAny(Target);
  if (!Looked)
    FailSave(Path, Looked.Error());
  const std::optional<uint32_t> Attributes = *Looked;
  if (Attributes && Mode == SaveMode::CreateOnly)
    FailSave(Path, platform::AlreadyExists());
  // Checked here because a platform that ignores the attribute (Wine as root) would replace it.
  if (Attributes && (*Attributes & (platform::AttributeReadOnly | platform::AttributeDirectory)))
    FailSave(Path, platform::AccessDenied());

  // The former bytes: the replace's backup is named after them, a rewrite in place keeps a copy.
  std::string Former;
  if (Attributes) {
    try {
      Former = LoadAnsiStringFromFile(Target);
    } catch (const Exception& E) {
      FailSave(Path, E.Code());
    }
  }
  const auto RewriteInPlace = [&] {
    RewriteKeepingCopy(Path, Target, Former, Data, CopyFolder, *Attributes);
  };
  if (Attributes) {
    // A link the system would not resolve: written through, so that it stays a link.
    if ((*Attributes & platform::AttributeReparsePoint) && Target == Path)
      return RewriteInPlace();
    // A replace gives the file a new identity: its other names would keep the former content.
    if (const auto Links = platform::LinkCount(Target); Links && *Links > 1)
      return RewriteInPlace();
    // A folder that forbids deleting refuses the replace: known before a temporary file exists
    // that it would not let go of either.
    if (const std::error_code Refused =
            RetriedWhileBusy(WhileFileIsHeld, [&] { return platform::CheckReplaceable(Target); })) {
      if (platform::IsAccessDenied(Refused))
        return RewriteInPlace();
      FailSave(Path, Refused);
    }
  }

  const RecordKept Kept(
      Target, CopyFolder,
      SaveRecordOf(Attributes ? std::optional(RecordOf(Former)) : std::nullopt, Data, false));
  // A failure to make the temporary file that may pass (a sharing violation, a dropped
  // connection, a server refusing for a moment) is tried again, about half a second in all.
  std::u16string Temporary;
  int Clashes = 0;
  auto File = Retried(
      WhileFileIsHeld,
      [&] {
        for (;;) {
          Temporary = OurSibling(Target, CopyKind::New, RecordOf(Data));
          auto Made = platform::CreateNewFile(Temporary);
          if (Made || !platform::FileAttributes(Temporary) || ++Clashes == 8)
            return Made;
          // a clash of names: another at once
        }
      },
      [&](std::error_code Error) { return Clashes < 8 && !platform::IsNotFound(Error); });
  if (!File) {
    // Still refused: the folder takes no new file. The file itself may still be writable.
    if (Attributes && platform::IsAccessDenied(File.Error()))
      return RewriteInPlace();
    FailSave(Path, File.Error());
  }

  std::error_code Error = WriteFlushed(*File, Data);
  if (Error) {
    (void)platform::DiscardFile(*File); // incomplete; the file is as it was
    FailSave(Path, Error);
  }
  if ((Error = platform::CloseFile(*File))) {
    (void)platform::RemoveFile(Temporary);
    FailSave(Path, Error);
  }
  if (!Attributes) {
    // There was no file: the move never replaces one that appeared meanwhile.
    if ((Error = platform::MoveFileTo(Temporary, Target, /*ReplaceExisting=*/false))) {
      (void)platform::RemoveFile(Temporary);
      FailSave(Path, Error);
    }
    return;
  }
  if ((Error = ReplaceExisting(Target, Temporary, Former, *Attributes))) {
    // Refused as in a folder that forbids deleting, with nothing moved: the file is untouched.
    if (platform::IsAccessDenied(Error) &&
        platform::ReplaceFailureOf(Error) == platform::ReplaceFailure::NothingMoved) {
      (void)platform::RemoveFile(Temporary);
      return RewriteInPlace();
    }
    RemoveIfTargetStands(Target, Temporary);
    FailSave(Path, Error);
  }
}

namespace {

// Whether Now can be what a rewrite in place of Former by New left where it stopped. That
// rewrite writes New from the start and cuts the file only at its end; where it fails, Former is
// written back the same way. Cut off anywhere, they leave at each place the former or the new
// byte, and a length between the two. A hand edit, or another machine's save, that differs from
// both has that form only where each of its bytes is one this save had there; every other file
// is the user's, and wins over the copy.
bool TornBetween(std::string_view Now, std::string_view Former, std::string_view New) {
  if (Now.size() < std::min(Former.size(), New.size()) ||
      Now.size() > std::max(Former.size(), New.size()))
    return false;
  for (size_t I = 0; I < Now.size(); ++I)
    if (!(I < Former.size() && Now[I] == Former[I]) && !(I < New.size() && Now[I] == New[I]))
      return false;
  return true;
}

// The copies that no record proves ours are named once to the user: the folder for copies keeps
// a line for each one named (a key of its path and size).
std::u16string NamedListPath(std::u16string_view Target, std::u16string_view CopyFolder) {
  return InFolder(CopyFolder, CopyKey(Target) + u".named");
}

std::string NamedLine(const FoundCopy& Copy) {
  std::u16string Line;
  AppendHex(Line, CaseFoldedPathHash(Copy.Path) ^ (Copy.Size * 0x9E3779B97F4A7C15u), 16,
            HexCase::Lower);
  return std::string(Line.begin(), Line.end()) + "\n";
}

std::string NamedList(std::u16string_view Target, std::u16string_view CopyFolder) {
  if (CopyFolder.empty())
    return {};
  try {
    return LoadAnsiStringFromFile(NamedListPath(Target, CopyFolder));
  } catch (const Exception&) {
    return {}; // none yet, or unreadable: named (again)
  }
}

bool AlreadyNamed(const std::string& List, const FoundCopy& Copy) {
  const std::string Line = NamedLine(Copy);
  return List.starts_with(Line) || List.find("\n" + Line) != std::string::npos;
}

// What a look at the copies and records of Target finds.
struct TLook {
  std::vector<FoundCopy> Copies;
  std::vector<SaveRecord> Records;
  std::vector<const SaveRecord*> ProofOf; // per copy: the record that proves it ours, if any
  std::vector<std::u16string> Unreadable;
  std::string Named;
};

TLook LookAt(std::u16string_view Target, std::u16string_view CopyFolder) {
  TLook Look;
  Look.Copies = CopiesOf(Target, CopyFolder);
  Look.Records = RecordsOf(Target, CopyFolder, &Look.Unreadable);
  for (const FoundCopy& Copy : Look.Copies)
    Look.ProofOf.push_back(ProvenBy(Look.Records, Copy));
  if (!Look.Copies.empty())
    Look.Named = NamedList(Target, CopyFolder);
  return Look;
}

// The content a copy kept for a rewrite in place would put back, where the file is torn.
std::optional<std::string> TornRepair(std::u16string_view Target, const FoundCopy& Copy,
                                      const SaveRecord& R) {
  std::string Now;
  try {
    Now = LoadAnsiStringFromFile(Target);
  } catch (const Exception&) {
    return std::nullopt; // the command's own load reports it
  }
  const Record Is = RecordOf(Now);
  if (Is == R.From || Is == R.To)
    return std::nullopt;
  auto Bytes = CompleteBytes(Copy);
  if (Bytes && TornBetween(Now, *Bytes, R.New))
    return Bytes;
  return std::nullopt;
}

} // namespace

TSaveLeft SaveLeftWork(std::u16string_view Path, std::u16string_view CopyFolder) {
  if (!UsablePath(Path))
    return TSaveLeft::Nothing;
  const auto Target = LinkTarget(Path);
  if (!Target || !UsablePath(*Target))
    return TSaveLeft::Nothing;
  const auto Found = PresenceOf(*Target);
  if (!Found)
    return TSaveLeft::Nothing; // the command's own look reports it
  const bool Stands = *Found == Presence::File;
  TLook Look;
  try {
    Look = LookAt(*Target, CopyFolder);
  } catch (const Exception&) {
    if (Stands)
      return TSaveLeft::Nothing; // the present file wins whatever lies beside it
    throw;                       // a missing file with copies unseen: never "no copies"
  }
  bool Ours = false, Unnamed = false;
  for (size_t I = 0; I < Look.Copies.size(); ++I) {
    const SaveRecord* R = Look.ProofOf[I];
    Ours = Ours || R;
    Unnamed = Unnamed || (!R && !AlreadyNamed(Look.Named, Look.Copies[I]));
    // Only a torn file waits for the lock: its mend comes before the menu.
    if (R && Stands && Look.Copies[I].Name.Kind == CopyKind::Former &&
        TornRepair(*Target, Look.Copies[I], *R))
      return TSaveLeft::Mend;
  }
  if (!Stands && Ours)
    return TSaveLeft::Mend;
  return Ours || Unnamed || !Look.Records.empty() || !Look.Unreadable.empty() ? TSaveLeft::Tidy
                                                                              : TSaveLeft::Nothing;
}

TSaveRecovery RecoverInterruptedSave(std::u16string_view Path, std::u16string_view CopyFolder) {
  if (!UsablePath(Path))
    return {};
  const auto Target = LinkTarget(Path);
  if (!Target || !UsablePath(*Target))
    return {};
  const auto Found = PresenceOf(*Target);
  if (!Found)
    return {};
  const TLook Look = LookAt(*Target, CopyFolder);
  for (const std::u16string& Record : Look.Unreadable)
    (void)platform::RemoveFile(Record); // cut short before its save made a copy

  TSaveRecovery Result;
  std::string Named = Look.Named;
  for (size_t I = 0; I < Look.Copies.size(); ++I)
    if (!Look.ProofOf[I] && !AlreadyNamed(Named, Look.Copies[I])) {
      Result.NotOurs.push_back(Look.Copies[I].Path);
      Named += NamedLine(Look.Copies[I]);
    }
  // Without a folder for copies there is nowhere to remember: named again next time.
  if (Named != Look.Named && !CopyFolder.empty()) {
    try {
      SaveAnsiStringToFile(NamedListPath(*Target, CopyFolder), Named);
    } catch (const Exception&) {
      // named again next time
    }
  }

  // Ours, the newest save first; of one save the former content first: it did not end.
  std::vector<size_t> Ours;
  for (size_t I = 0; I < Look.Copies.size(); ++I)
    if (Look.ProofOf[I])
      Ours.push_back(I);
  const auto Age = [&](size_t I) {
    return std::pair(Look.ProofOf[I] - Look.Records.data(),
                     Look.Copies[I].Name.Kind == CopyKind::New);
  };
  std::stable_sort(Ours.begin(), Ours.end(), [&](size_t A, size_t B) { return Age(A) < Age(B); });

  bool Stands = *Found == Presence::File;
  for (const size_t I : Ours) {
    const FoundCopy& Copy = Look.Copies[I];
    std::optional<std::string> Bytes;
    if (!Stands)
      Bytes = CompleteBytes(Copy);
    else if (Copy.Name.Kind == CopyKind::Former && Result.Kind == TSaveRecovery::None)
      Bytes = TornRepair(*Target, Copy, *Look.ProofOf[I]);
    if (!Bytes)
      continue;
    SaveAnsiStringToFile(Path, *Bytes, Stands ? SaveMode::ReplaceOrCreate : SaveMode::CreateOnly,
                         CopyFolder);
    Result.Kind = Stands ? TSaveRecovery::Repaired : TSaveRecovery::Restored;
    Result.From = Copy.Path;
    Stands = true;
    break;
  }
  // Where the file stands, each copy of ours holds its content or an older one, and goes (where
  // nothing whole could be restored, every copy stays); then each record that proves no copy
  // left (a delete refused keeps its record for the next command).
  if (Stands)
    for (const size_t I : Ours)
      (void)platform::RemoveFile(Look.Copies[I].Path);
  try {
    const TLook After = LookAt(*Target, CopyFolder);
    for (const SaveRecord& R : After.Records)
      if (std::find(After.ProofOf.begin(), After.ProofOf.end(), &R) == After.ProofOf.end())
        (void)platform::RemoveFile(R.Path);
  } catch (const Exception&) {
    // the records stay for the next command
  }
  return Result;
}

std::u16string DecodeAnsiText(std::string_view Data) {
  return ValueOrThrow(platform::AnsiToText(Data), DecodeFailure);
}

std::string EncodeAnsiText(std::u16string_view Text) {
  return ValueOrThrow(platform::TextToAnsi(Text), EncodeFailure);
}

} // namespace marigold
