/*
 * Keeps whole, timestamped copies of a settings file in a folder of their own under the state
 * folder, and lists them. KeepVersion skips bytes the newest copy already holds, writes new ones
 * through a flushed temporary file, and names that file after the local time, a reason word and a
 * sequence number. It then lists the folder again and thins it by age, count and size, and removes
 * temporary files left long ago. ParseName reads back only names NameOf makes, and Listed sorts
 * them newest first, the order Kept depends on.
 */
#include "lib/SettingsVersions.h"

#include "base/Errors.h"
#include "base/TextFormat.h"
#include "lib/FileNameUnit.h"
#include "lib/FileUnit.h"
#include "lib/SaveCopyNames.h"
#include "lib/VistaUnit.h"
#include "platform/Files.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>

namespace marigold {

namespace {

// The index of each word is its VersionWhy value: VersionWhyWord and ParseName both map through
// this array, so its order cannot change without renaming every kept file.
constexpr std::array<std::u16string_view, 4> WhyWords = {u"登録前", u"修復前", u"復元前",
                                                         u"外部の変更"};

// A file name longer than this is cut in its folder's name: the key tells the files apart.
constexpr size_t ShownNameUnits = 40;
// Seconds in a day; Kept also uses it to turn seconds into day numbers.
constexpr int64_t Day = 24 * 60 * 60;

// Seconds since 1970-01-01 on the same wall clock: only differences are used.
int64_t SecondsOf(const platform::LocalTime& T) {
  // Days from the civil date (proleptic Gregorian), after Howard Hinnant's algorithm.
  const int Y = T.Year - (T.Month <= 2 ? 1 : 0);
  // Floor division by 400 for negative years: Y = -1 gives (-400) / 400 = -1, not 0.
  const int Era = (Y >= 0 ? Y : Y - 399) / 400;
  const int YearOfEra = Y - Era * 400;
  // Day of a year that starts in March: March 1 gives 0 and January 1 gives (153 * 10 + 2) / 5 =
  // 306, so a leap day falls at the year's end.
  const int DayOfYear = (153 * (T.Month + (T.Month > 2 ? -3 : 9)) + 2) / 5 + T.Day - 1;
  const int DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
  // Subtracting 719468 moves day 0 to 1970-01-01: for that date Y = 1969, Era = 4, DayOfEra =
  // 135080, and 4 * 146097 + 135080 - 719468 = 0.
  const int64_t Days = int64_t{Era} * 146097 + DayOfEra - 719468;
  return Days * Day + T.Hour * 3600 + T.Minute * 60 + T.Second;
}

// Only the last two decimal digits of N are written, so N must not be negative.
void AppendTwo(std::u16string& Out, int N) {
  Out += static_cast<char16_t>(u'0' + N / 10 % 10);
  Out += static_cast<char16_t>(u'0' + N % 10);
}

// Builds "YYYY-MM-DD hh.mm.ss word", then " (n)" only when Sequence is above 1, then the
// extension; ParseName's Shape matches this prefix.
std::u16string NameOf(const platform::LocalTime& T, VersionWhy Why, int Sequence,
                      std::u16string_view Extension) {
  std::u16string Name;
  // The year goes out as two pairs: 2024 gives "20", then "24".
  AppendTwo(Name, T.Year / 100);
  AppendTwo(Name, T.Year);
  for (const auto& [Separator, N] : {std::pair{u'-', T.Month},
                                     {u'-', T.Day},
                                     {u' ', T.Hour},
                                     {u'.', T.Minute},
                                     {u'.', T.Second}}) {
    Name += Separator;
    AppendTwo(Name, N);
  }
  Name += u' ';
  Name += VersionWhyWord(Why);
  if (Sequence > 1)
    Name += u" (" + Decimal(Sequence) + u")";
  Name += Extension;
  return Name;
}

// An empty text, or one with any non-digit, gives nothing.
std::optional<int> Digits(std::u16string_view Text) {
  int Value = 0;
  for (const char16_t C : Text) {
    if (C < u'0' || C > u'9')
      return std::nullopt;
    Value = Value * 10 + (C - u'0');
  }
  return Text.empty() ? std::nullopt : std::optional<int>(Value);
}

struct TParsed {
  TVersion Version;
  int Sequence = 1;
  int64_t Seconds = 0;
};

// A name NameOf made; nothing for any other (a temporary file on its way in, for one).
std::optional<TParsed> ParseName(std::u16string_view Name) {
  // Each '0' stands for one digit, and every other character must match exactly.
  constexpr std::u16string_view Shape = u"0000-00-00 00.00.00 ";
  if (Name.size() < Shape.size())
    return std::nullopt;
  for (size_t I = 0; I < Shape.size(); ++I)
    if ((Shape[I] == u'0') != (Name[I] >= u'0' && Name[I] <= u'9') ||
        (Shape[I] != u'0' && Shape[I] != Name[I]))
      return std::nullopt;
  // The shape check has already proved each field all digits, so the dereference always finds a
  // value.
  const auto At = [Name](size_t Start, size_t Count) { return *Digits(Name.substr(Start, Count)); };
  TParsed P;
  P.Version.When = {At(0, 4), At(5, 2), At(8, 2), At(11, 2), At(14, 2), At(17, 2)};
  std::u16string_view Rest = Name.substr(Shape.size());
  const auto Word = std::find_if(WhyWords.begin(), WhyWords.end(),
                                 [Rest](std::u16string_view W) { return Rest.starts_with(W); });
  if (Word == WhyWords.end())
    return std::nullopt;
  P.Version.Why = static_cast<VersionWhy>(Word - WhyWords.begin());
  Rest.remove_prefix(Word->size());
  if (Rest.starts_with(u" (")) {
    const size_t Close = Rest.find(u')');
    // Without a closing ')' the length is 0, Digits finds nothing, and the name is refused;
    // "(3).ini" gives Sequence 3.
    const auto N = Digits(Rest.substr(2, Close == Rest.npos ? 0 : Close - 2));
    if (!N)
      return std::nullopt;
    P.Sequence = *N;
    Rest.remove_prefix(Close + 1);
  }
  // Whatever is left must be an extension starting with '.', or nothing at all.
  if (!Rest.empty() && !Rest.starts_with(u'.'))
    return std::nullopt;
  P.Seconds = SecondsOf(P.Version.When);
  return P;
}

// A missing folder means no versions; any other listing failure throws LoadError.
std::vector<TParsed> Listed(std::u16string_view Folder) {
  const auto Entries = platform::FindEntries(save::InFolder(Folder, u"*"));
  if (!Entries) {
    if (platform::IsAbsent(Entries.Error()))
      return {};
    throw LoadError(Folder, Entries.Error());
  }
  std::vector<TParsed> Found;
  for (const platform::DirectoryEntry& E : *Entries) {
    if (E.Attributes & platform::AttributeDirectory)
      continue;
    if (auto P = ParseName(E.Name)) {
      P->Version.Path = save::InFolder(Folder, E.Name);
      P->Version.Size = E.Size;
      Found.push_back(std::move(*P));
    }
  }
  // Newest first; within one second the higher sequence, which was written later, comes first.
  std::ranges::sort(Found, [](const TParsed& A, const TParsed& B) {
    return A.Seconds != B.Seconds ? A.Seconds > B.Seconds : A.Sequence > B.Sequence;
  });
  return Found;
}

// Which versions the thinning keeps, by index in Newest-first order.
std::vector<bool> Kept(const std::vector<TParsed>& Newest, int64_t Now) {
  std::vector<bool> Keep(Newest.size(), false);
  std::set<int64_t> Days, Weeks;
  for (size_t I = 0; I < Newest.size(); ++I) {
    const int64_t Age = Now - Newest[I].Seconds;
    // Floor division, so seconds before 1970 still fall on the right day.
    const int64_t DayNumber = Newest[I].Seconds / Day - (Newest[I].Seconds % Day < 0);
    // Because the list runs newest first, the insert that succeeds keeps the newest version of
    // each day under 31 days old, and of each seven-day block of day numbers beyond that.
    if (I < VersionsAlwaysKept || Age < Day)
      Keep[I] = true;
    else if (Age < 31 * Day)
      Keep[I] = Days.insert(DayNumber).second;
    else
      Keep[I] = Weeks.insert(DayNumber / 7 - (DayNumber % 7 < 0)).second;
  }
  // The count and byte caps are applied newest first and spare the first VersionsAlwaysKept; a
  // version over the byte cap is dropped while a smaller, older one may still fit.
  size_t Count = 0;
  uint64_t Bytes = 0;
  for (size_t I = 0; I < Newest.size(); ++I) {
    if (!Keep[I])
      continue;
    if (I >= VersionsAlwaysKept &&
        (Count + 1 > VersionCountLimit || Bytes + Newest[I].Version.Size > VersionBytesLimit)) {
      Keep[I] = false;
      continue;
    }
    ++Count;
    Bytes += Newest[I].Version.Size;
  }
  return Keep;
}

// Sizes are compared first, so a file is read only when it could match.
bool Holds(const TVersion& V, std::string_view Bytes) {
  if (V.Size != Bytes.size())
    return false;
  try {
    return LoadAnsiStringFromFile(V.Path) == Bytes;
  } catch (const Exception&) {
    return false; // one that cannot be read now is no reason not to keep these bytes
  }
}

// Bytes under a temporary name, complete and flushed, then under the first free version name.
std::u16string WriteWhole(std::u16string_view Folder, std::string_view Bytes,
                          const platform::LocalTime& Now, VersionWhy Why,
                          std::u16string_view Extension, int FirstSequence) {
  // The "~" + 8 hex digits + ".tmp" name never parses as a version, and RemoveLeftTemporaries
  // matches it.
  std::u16string Temporary = u"~";
  AppendHex(Temporary, save::NextToken(), 8, HexCase::Lower);
  Temporary = save::InFolder(Folder, Temporary + u".tmp");
  auto File = platform::CreateNewFile(Temporary);
  if (!File)
    throw SaveError(Temporary, File.Error());
  std::error_code Error = platform::WriteOnce(*File, Bytes);
  if (!Error)
    Error = platform::FlushFile(*File);
  if (!Error)
    Error = platform::CloseFile(*File);
  if (Error) {
    // Where the handle cannot discard the file, it is removed by path.
    if (platform::Failed(platform::DiscardFile(*File)))
      (void)platform::RemoveFile(Temporary);
    throw SaveError(Temporary, Error);
  }
  // Another editor keeping a version in the same second takes the next number.
  for (int Sequence = FirstSequence; Sequence <= 99; ++Sequence) {
    const std::u16string Name = save::InFolder(Folder, NameOf(Now, Why, Sequence, Extension));
    // A name already taken moves on to the next sequence.
    if (platform::FileExists(Name))
      continue;
    Error = platform::RenameFile(Temporary, Name);
    if (platform::Succeeded(Error))
      return Name;
    // A rename that failed while the name is still free is no clash of names, so no further
    // numbers are tried.
    if (!platform::FileExists(Name))
      break;
  }
  (void)platform::RemoveFile(Temporary);
  throw SaveError(Temporary, Error);
}

// Temporary files an editor that ended mid-write left: an hour older than the version just kept,
// so that another editor's write under way is never touched.
void RemoveLeftTemporaries(std::u16string_view Folder, std::u16string_view Kept) {
  // An hour in the 100-nanosecond units that LastWriteTime is compared in.
  constexpr int64_t Hour = int64_t{60} * 60 * 10'000'000;
  const auto New = platform::FindFirstEntry(Kept);
  const auto Left = platform::FindEntries(save::InFolder(Folder, u"~*.tmp"));
  // If the version just kept or the listing cannot be looked up, nothing is removed.
  if (!New || !Left)
    return;
  for (const platform::DirectoryEntry& E : *Left)
    if (E.LastWriteTime < New->LastWriteTime - Hour)
      (void)platform::RemoveFile(save::InFolder(Folder, E.Name));
}

} // namespace

std::u16string_view VersionWhyWord(VersionWhy Why) {
  // The modulo keeps any VersionWhy value inside the array.
  return WhyWords[static_cast<size_t>(Why) % WhyWords.size()];
}

std::u16string VersionsFolder(std::u16string_view SettingsPath, std::u16string_view StateFolder) {
  // The name is cut to ShownNameUnits units; the key after it tells apart files whose cut names
  // agree.
  std::u16string Name = ExtractFileName(SettingsPath).substr(0, ShownNameUnits);
  Name += u' ';
  Name += save::CopyKey(SettingsPath);
  return save::InFolder(save::InFolder(StateFolder, u"versions"), Name);
}

TKeepResult KeepVersion(std::u16string_view SettingsPath, std::string_view Bytes, VersionWhy Why,
                        std::u16string_view StateFolder, const platform::LocalTime& Now) {
  TKeepResult Result;
  // Too large: nothing is written, and no error is set.
  if (Bytes.size() > VersionFileLimit) {
    Result.Outcome = TKeepResult::TooLarge;
    return Result;
  }
  try {
    const std::u16string Folder = VersionsFolder(SettingsPath, StateFolder);
    // The longest name a version can take here is tried first, so a path that would be too long
    // fails before anything is written; an empty StateFolder is reported the same way.
    if (StateFolder.empty() || !save::UsablePath(Folder + u"\\0000-00-00 00.00.00 外部の変更 (99)" +
                                                 ExtractFileExt(SettingsPath))) {
      Result.Error = std::make_error_code(std::errc::filename_too_long);
      return Result;
    }
    std::vector<TParsed> Versions = Listed(Folder);
    // Bytes the newest version already holds are not kept again; its path is returned.
    if (!Versions.empty() && Holds(Versions.front().Version, Bytes)) {
      Result.Outcome = TKeepResult::Unchanged;
      Result.Path = Versions.front().Version.Path;
      return Result;
    }
    // Versions of the same second are told apart, and ordered, by their number.
    int FirstSequence = 1;
    // A version kept earlier in this same second pushes the sequence past its own.
    for (const TParsed& P : Versions)
      if (P.Seconds == SecondsOf(Now))
        FirstSequence = std::max(FirstSequence, P.Sequence + 1);
    CreateFolderWithParents(Folder);
    Result.Path = WriteWhole(Folder, Bytes, Now, Why, ExtractFileExt(SettingsPath), FirstSequence);
    Result.Outcome = TKeepResult::Kept;
    // Listed again so that the new version takes part in the thinning.
    Versions = Listed(Folder);
    const std::vector<bool> Keep = Kept(Versions, SecondsOf(Now));
    for (size_t I = 0; I < Versions.size(); ++I)
      if (!Keep[I])
        (void)platform::RemoveFile(Versions[I].Version.Path);
    RemoveLeftTemporaries(Folder, Result.Path);
  } catch (const Exception& Error) {
    // Once the version is kept, a failure while thinning or tidying leaves the outcome Kept.
    if (Result.Outcome != TKeepResult::Kept) {
      Result.Outcome = TKeepResult::Failed;
      Result.Error = Error.Code();
    }
  } catch (const std::exception&) {
    // Any other standard exception is reported as not_enough_memory.
    if (Result.Outcome != TKeepResult::Kept) {
      Result.Outcome = TKeepResult::Failed;
      Result.Error = std::make_error_code(std::errc::not_enough_memory);
    }
  }
  return Result;
}

std::vector<TVersion> ListVersions(std::u16string_view SettingsPath,
                                   std::u16string_view StateFolder) {
  std::vector<TVersion> Versions;
  // Without a state folder there is no versions folder to list.
  if (StateFolder.empty())
    return Versions;
  for (TParsed& P : Listed(VersionsFolder(SettingsPath, StateFolder)))
    Versions.push_back(std::move(P.Version));
  return Versions;
}

} // namespace marigold
