/*
 * Builds and reads back the names and records a save leaves on disk. A copy's suffix carries the
 * size and CRC-32 of its content, so a complete copy can be told from a torn one, and a record's
 * text states what one save replaced and wrote. CopiesOf lists candidate copies by name, RecordsOf
 * reads the records, ProvenBy pairs a copy with the newest record that made it, and only then does
 * CompleteBytes read it. Listings and reads the system refuses are thrown as the load error, never
 * taken as empty.
 */
#include "lib/SaveCopyNames.h"

#include "base/LongPath.h"
#include "base/TextFormat.h"
#include "lib/FileNameUnit.h"
#include "lib/FileUnit.h"
#include "platform/Error.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <utility>

namespace marigold::save {

bool UsablePath(std::u16string_view Path) {
  return FitsPathField(Path) && Path.find(u'\0') == std::u16string_view::npos;
}

size_t NameStart(std::u16string_view Path) {
  const size_t Start = FileNameStart(Path);
  // A "/" at or after the name's start makes the path name no file, so the index returned is
  // Path.size().
  return Path.find(u'/', Start) == std::u16string_view::npos ? Start : Path.size();
}

uint32_t NextToken() {
  static std::atomic<uint32_t> Counter{0};
  auto Ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  // The counter makes calls in one process that read the same clock tick give different numbers.
  return static_cast<uint32_t>(Ticks) * 2654435761u + Counter.fetch_add(1);
}

namespace {

// A name beside Path for the temporary file: "~" and up to eight hex digits, as many as the
// path field leaves room for. Used where a name that says what it holds does not fit.
std::u16string TemporarySibling(std::u16string_view Path, uint32_t Token) {
  std::u16string Name = u"~";
  AppendHex(Name, Token, 8, HexCase::Lower);
  const size_t Folder = NameStart(Path);
  // Excess digits are cut right after the "~": with Room 5, "~" and eight digits keep "~" and the
  // last four.
  const size_t Room = PathField - 1 - Folder;
  if (Name.size() > Room)
    Name.erase(1, Name.size() - Room);
  return std::u16string(Path.substr(0, Folder)) + Name;
}

} // namespace

Record RecordOf(std::string_view Bytes) {
  uint32_t Crc = 0xFFFFFFFFu;
  for (const char Byte : Bytes) {
    Crc ^= static_cast<uint8_t>(Byte);
    for (int Bit = 0; Bit < 8; ++Bit)
      Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
  }
  return {static_cast<uint32_t>(Bytes.size()), ~Crc};
}

std::u16string CopySuffix(CopyKind Kind, std::initializer_list<Record> Records) {
  // Layout: ".~", the kind's letter, 16 lowercase hex digits per record (size then CRC), ".", and
  // four digits of a fresh token; New with {5, 0x1234abcd} gives ".~n000000051234abcd." and the
  // four digits.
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

namespace {

// Lowercase digits only, so only CopySuffix's own spelling parses; callers fix the length.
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

} // namespace

std::optional<CopyName> ParseCopySuffix(std::u16string_view Suffix) {
  if (Suffix.size() < 3 || !Suffix.starts_with(u".~"))
    return std::nullopt;
  const auto Kind = static_cast<CopyKind>(Suffix[2]);
  // The lengths follow from CopySuffix: 24 units for n and b, 40 for c; the unit after the records
  // must be ".", and the last four must be hex.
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

SaveRecord SaveRecordOf(std::optional<Record> From, std::string_view Data, bool InPlace) {
  SaveRecord R;
  R.From = From;
  R.To = RecordOf(Data);
  R.InPlace = InPlace;
  // Only a rewrite in place keeps the new bytes, which ParseRecord checks against To.
  if (InPlace)
    R.New = std::string(Data);
  return R;
}

namespace {

constexpr std::u16string_view RecordTag = u".r";
constexpr std::string_view RecordHead = "marigold-save 1\n";

std::u16string RecordsPattern(std::u16string_view Target, std::u16string_view CopyFolder) {
  return InFolder(CopyFolder, CopyKey(Target) + std::u16string(RecordTag) + u"*");
}

void AppendNumber(std::string& Text, int64_t Value) {
  Text += std::to_string(Value);
}

} // namespace

std::u16string NewRecordPath(std::u16string_view Target, std::u16string_view CopyFolder) {
  std::u16string Name = CopyKey(Target) + std::u16string(RecordTag);
  AppendHex(Name, NextToken(), 8, HexCase::Lower);
  return InFolder(CopyFolder, Name);
}

// A header line, then "started", "from" (size and CRC, or "-" when no file was replaced), "to" and
// "inplace 0 or 1" lines, a blank line, and New; ParseRecord expects exactly this order.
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

std::optional<SaveRecord> ParseRecord(std::string_view Text) {
  if (!Text.starts_with(RecordHead))
    return std::nullopt;
  // The first blank line ends the fields, since no field line is empty; New may hold blank lines
  // of its own.
  const size_t End = Text.find("\n\n");
  if (End == std::string_view::npos)
    return std::nullopt;
  // Fields keeps the newline at End, so every number is followed by a space or newline inside
  // Fields and *Stop never reads past it.
  std::string_view Fields = Text.substr(RecordHead.size(), End + 1 - RecordHead.size());
  const auto Next = [&](std::string_view Key, bool Dash = false) -> std::optional<int64_t> {
    if (!Fields.starts_with(Key) || Fields.size() <= Key.size() || Fields[Key.size()] != ' ')
      return std::nullopt;
    Fields.remove_prefix(Key.size() + 1);
    // "-" stands for no former file and comes back as -1, which leaves From empty.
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
  // Fields must be used up, so an extra or reordered line makes the record unreadable.
  if (!ToCrc || *ToSize > UINT32_MAX || !InPlace || *InPlace > 1 || !Fields.empty())
    return std::nullopt;
  R.To = {static_cast<uint32_t>(*ToSize), *ToCrc};
  R.InPlace = *InPlace == 1;
  R.New = std::string(Text.substr(End + 2));
  // An in-place record must name its former file and hold exactly the bytes it says it wrote; a
  // record whose New was cut short fails the CRC check.
  if (R.InPlace && (!R.From || RecordOf(R.New) != R.To))
    return std::nullopt;
  return R;
}

bool Made(const SaveRecord& R, const CopyName& Name) {
  // An empty From never equals a copy's content, so a save that replaced no file proves no backup
  // or former copy.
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

std::u16string OurSibling(std::u16string_view Target, CopyKind Kind, Record Content) {
  std::u16string Name = std::u16string(Target) + CopySuffix(Kind, {Content});
  // The fallback name carries no size or checksum, so it is never recognised later as a copy.
  return UsablePath(Name) ? Name : TemporarySibling(Target, NextToken());
}

namespace {

// Every entry matching Pattern; a listing the system refuses is the load error, never "none".
std::vector<platform::DirectoryEntry> Listed(const std::u16string& Pattern) {
  auto Entries = platform::FindEntries(Pattern);
  if (!Entries)
    throw LoadError(Pattern, Entries.Error());
  return std::move(*Entries);
}

} // namespace

std::vector<FoundCopy> CopiesOf(std::u16string_view Target, std::u16string_view CopyFolder) {
  std::vector<FoundCopy> Copies;
  const size_t Folder = NameStart(Target);
  const std::pair<std::u16string, std::u16string> Places[] = {
      {std::u16string(Target.substr(0, Folder)), std::u16string(Target.substr(Folder))},
      {CopyFolder.empty() ? std::u16string() : InFolder(CopyFolder, u""), CopyKey(Target)},
  };
  for (const auto& [Place, Base] : Places) {
    // The copy folder, under Target's key, is searched only when CopyFolder is given.
    if (&Place != &Places[0].first && CopyFolder.empty())
      continue;
    const std::u16string Pattern = Place + Base + u".~*";
    if (!UsablePath(Pattern))
      continue;
    for (const platform::DirectoryEntry& Entry : Listed(Pattern)) {
      if ((Entry.Attributes & platform::AttributeDirectory) || Entry.Name.size() <= Base.size())
        continue;
      // What follows Base must be a whole suffix as CopySuffix writes it; other matches of the
      // wildcard are ignored.
      if (const auto Name = ParseCopySuffix(std::u16string_view(Entry.Name).substr(Base.size())))
        Copies.push_back({Place + Entry.Name, *Name, Entry.Size});
    }
  }
  return Copies;
}

std::vector<SaveRecord> RecordsOf(std::u16string_view Target, std::u16string_view CopyFolder,
                                  std::vector<std::u16string>* Unreadable) {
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
      // A record removed between listing and reading is skipped; any other failure stops the whole
      // look-up.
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
  // Stable, so records with equal Started keep their listing order.
  std::stable_sort(Records.begin(), Records.end(),
                   [](const SaveRecord& A, const SaveRecord& B) { return A.Started > B.Started; });
  return Records;
}

const SaveRecord* ProvenBy(const std::vector<SaveRecord>& Records, const FoundCopy& Copy) {
  // A listed size that differs from the name's is refused before any record is consulted, so such
  // a file is never read.
  if (Copy.Size != Copy.Name.Content.Size)
    return nullptr;
  // Records come newest first, so the first match is the newest.
  for (const SaveRecord& R : Records)
    if (Made(R, Copy.Name))
      return &R;
  return nullptr;
}

std::optional<std::string> CompleteBytes(const FoundCopy& Copy) {
  std::string Bytes;
  try {
    Bytes = LoadAnsiStringFromFile(Copy.Path);
  } catch (const Exception& E) {
    if (!platform::IsNotFound(E.Code()))
      throw LoadError(Copy.Path, E.Code());
    return std::nullopt; // gone meanwhile
  }
  // Size and CRC must both match the name; a copy torn mid-write gives nothing rather than partial
  // bytes.
  if (RecordOf(Bytes) == Copy.Name.Content)
    return Bytes;
  return std::nullopt;
}

} // namespace marigold::save
