#include "lib/FileUnit.h"

#include "base/Errors.h"
#include "base/TextFormat.h"
#include "lib/FileNameUnit.h"
#include "lib/Retry.h"
#include "lib/SystemError.h"
#include "platform/Ansi.h"
#include "platform/Error.h"
#include "platform/Files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace marigold {

namespace {

// The platform keeps a path in a field of 260 units including its terminator.
constexpr size_t PathField = 260;

// A longer path, or one that a NUL would cut short, is never handed to the platform.
bool FitsPathField(std::u16string_view Path) {
  return Path.size() < PathField && Path.find(u'\0') == std::u16string_view::npos;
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

// A name beside Target that says what it holds; a bare temporary name where that does not fit.
std::u16string OurSibling(std::u16string_view Target, CopyKind Kind, Record Content) {
  std::u16string Name = std::u16string(Target) + CopySuffix(Kind, {Content});
  return FitsPathField(Name) ? Name : TemporarySibling(Target, NextToken());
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
  const std::u16string Suffix = CopySuffix(CopyKind::Former, {RecordOf(Former), RecordOf(Data)});
  std::u16string CopyPath = std::u16string(Target) + Suffix;
  platform::Result<platform::FileHandle> Copy = platform::AccessDenied();
  std::error_code Error = platform::AccessDenied();
  if (FitsPathField(CopyPath)) {
    Copy = platform::CreateNewFile(CopyPath);
    Error = Copy.Error();
  }
  if (!Copy && !CopyFolder.empty()) {
    (void)platform::MakeDirectory(CopyFolder); // the user's own folder, silently where it exists
    CopyPath = InFolder(CopyFolder, CopyKey(Target) + Suffix);
    if (FitsPathField(CopyPath)) {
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
    if (!Touched || !WriteOver(Target, Former, Again))
      (void)platform::DiscardFile(*Copy);
    else
      (void)platform::CloseFile(*Copy); // the only whole copy of the former file
    FailSave(Path, Error);
  }
  KeepAttributes(Target, FormerAttributes);
  if (platform::DiscardFile(*Copy))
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
  const auto Present = FilePresent(Target);
  if (Present && *Present)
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
  if (!Error || (MoveInstead && !MoveWhenFree(Replacement, Target, /*ReplaceExisting=*/true))) {
    KeepAttributes(Target, FormerAttributes);
    RemoveIfTargetStands(Target, Backup);
    return {};
  }
  if (MoveInstead) {
    const auto Present = FilePresent(Target);
    if (Present && !*Present && !Backup.empty())
      (void)MoveWhenFree(Backup, Target, /*ReplaceExisting=*/false); // back in place
  }
  RemoveIfTargetStands(Target, Backup);
  return Error;
}

struct FoundCopy {
  std::u16string Path;
  CopyName Name;
};

// The copies of ours that saves of Target left, beside it and in CopyFolder.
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
    if (!FitsPathField(Pattern))
      continue;
    const auto Entries = platform::FindEntries(Pattern);
    if (!Entries)
      continue;
    for (const platform::DirectoryEntry& Entry : *Entries) {
      if ((Entry.Attributes & platform::AttributeDirectory) || Entry.Name.size() <= Base.size())
        continue;
      if (const auto Name = ParseCopySuffix(std::u16string_view(Entry.Name).substr(Base.size())))
        Copies.push_back({Place + Entry.Name, *Name});
    }
  }
  return Copies;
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

} // namespace

platform::Result<bool> FilePresent(std::u16string_view Path) {
  const auto Attributes = AttributesIfAny(Path);
  if (!Attributes)
    return Attributes.Error();
  return *Attributes && (**Attributes & platform::AttributeDirectory) == 0;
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
  if (!FitsPathField(Path))
    FailFind(Path);
  auto Entry = platform::FindFirstEntry(Path);
  if (!Entry)
    FailFind(Path, Entry.Error());
  return {std::move(Entry->Name), Entry->Attributes, Entry->LastWriteTime,
          static_cast<int64_t>(Entry->Size)};
}

std::string LoadAnsiStringFromFile(std::u16string_view Path) {
  if (!FitsPathField(Path))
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
  if (!FitsPathField(Path) || NameStart(Path) == Path.size())
    FailSave(Path);
  // A look-up that cannot tell what is there stops the save before anything is written.
  const auto Found = AttributesIfAny(Path);
  if (!Found)
    FailSave(Path, Found.Error());
  const std::u16string Target = *Found ? TargetOf(Path, **Found) : std::u16string(Path);
  if (!FitsPathField(Target))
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

TSaveRecovery RecoverInterruptedSave(std::u16string_view Path, std::u16string_view CopyFolder) {
  if (!FitsPathField(Path))
    return {};
  const auto Target = LinkTarget(Path);
  if (!Target || !FitsPathField(*Target))
    return {};
  std::vector<FoundCopy> Copies = CopiesOf(*Target, CopyFolder);
  if (Copies.empty())
    return {};
  const auto Present = FilePresent(*Target);
  if (!Present)
    return {};
  if (!*Present) {
    // The former content first: the save that left the copies did not end.
    std::stable_partition(Copies.begin(), Copies.end(),
                          [](const FoundCopy& C) { return C.Name.Kind != CopyKind::New; });
    std::vector<std::optional<std::string>> Whole;
    for (const FoundCopy& Copy : Copies)
      Whole.push_back(CompleteBytes(Copy));
    for (size_t I = 0; I < Copies.size(); ++I) {
      if (!Whole[I])
        continue;
      SaveAnsiStringToFile(Path, *Whole[I], SaveMode::CreateOnly, CopyFolder);
      for (size_t Done = 0; Done < Copies.size(); ++Done)
        if (Whole[Done])
          (void)platform::RemoveFile(Copies[Done].Path);
      return {TSaveRecovery::Restored, Copies[I].Path};
    }
    return {};
  }
  // The file is there: a copy kept for a rewrite in place tells whether that rewrite ended.
  for (const FoundCopy& Copy : Copies) {
    if (Copy.Name.Kind != CopyKind::Former)
      continue;
    const auto Bytes = CompleteBytes(Copy);
    if (!Bytes)
      continue;
    std::string Now;
    try {
      Now = LoadAnsiStringFromFile(*Target);
    } catch (const Exception&) {
      return {}; // the command's own load reports it
    }
    const Record Is = RecordOf(Now);
    if (Is == Copy.Name.Content || Is == Copy.Name.To) {
      (void)platform::RemoveFile(Copy.Path); // whole, former or new
      continue;
    }
    SaveAnsiStringToFile(Path, *Bytes, SaveMode::ReplaceOrCreate, CopyFolder);
    (void)platform::RemoveFile(Copy.Path);
    return {TSaveRecovery::Repaired, Copy.Path};
  }
  return {};
}

bool SaveLeftCopies(std::u16string_view Path, std::u16string_view CopyFolder) {
  if (!FitsPathField(Path))
    return false;
  const auto Target = LinkTarget(Path);
  return Target && FitsPathField(*Target) && !CopiesOf(*Target, CopyFolder).empty();
}

std::u16string DecodeAnsiText(std::string_view Data) {
  return ValueOrThrow(platform::AnsiToText(Data), DecodeFailure);
}

std::string EncodeAnsiText(std::u16string_view Text) {
  return ValueOrThrow(platform::TextToAnsi(Text), EncodeFailure);
}

} // namespace marigold
