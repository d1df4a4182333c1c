#include "lib/SaveRecovery.h"

#include "base/TextFormat.h"
#include "lib/FileNameUnit.h"
#include "lib/FileUnit.h"
#include "lib/SaveCopyNames.h"
#include "platform/Error.h"
#include "platform/Files.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace marigold {

using namespace save;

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

std::vector<std::u16string> CopiesNotOurs(std::u16string_view Path,
                                          std::u16string_view CopyFolder) {
  std::vector<std::u16string> Copies;
  if (!UsablePath(Path))
    return Copies;
  const auto Target = LinkTarget(Path);
  if (!Target || !UsablePath(*Target))
    return Copies;
  const TLook Look = LookAt(*Target, CopyFolder);
  for (size_t I = 0; I < Look.Copies.size(); ++I)
    if (!Look.ProofOf[I])
      Copies.push_back(Look.Copies[I].Path);
  return Copies;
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
    // A user whose saves have not made the folder yet is told once all the same.
    (void)platform::MakeDirectory(CopyFolder);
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

} // namespace marigold
