#include "lib/SaveStrategy.h"

#include "lib/FileNameUnit.h"
#include "lib/Retry.h"
#include "lib/SaveCopyNames.h"
#include "platform/Files.h"

#include <chrono>
#include <utility>

namespace marigold::save {

namespace {

[[noreturn]] void FailSave(std::u16string_view Path, std::error_code Error = {}) {
  throw SaveError(Path, Error);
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
      const std::u16string RecordPath = NewRecordPath(Target, CopyFolder);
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

// Writes Data to a complete temporary file beside the target and puts it in place. False, with
// nothing changed, where the folder refuses the temporary file or the replace (nothing moved):
// the file itself may still be writable in place.
bool ThroughTemporary(std::u16string_view Path, const TSaveSite& Site, std::string_view Data,
                      std::u16string_view CopyFolder) {
  const std::u16string& Target = Site.Target;
  const RecordKept Kept(
      Target, CopyFolder,
      SaveRecordOf(Site.Attributes ? std::optional(RecordOf(Site.Former)) : std::nullopt, Data,
                   false));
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
    if (Site.Attributes && platform::IsAccessDenied(File.Error()))
      return false;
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
  if (!Site.Attributes) {
    // There was no file: the move never replaces one that appeared meanwhile.
    if ((Error = platform::MoveFileTo(Temporary, Target, /*ReplaceExisting=*/false))) {
      (void)platform::RemoveFile(Temporary);
      FailSave(Path, Error);
    }
    return true;
  }
  if ((Error = ReplaceExisting(Target, Temporary, Site.Former, *Site.Attributes))) {
    // Refused as in a folder that forbids deleting, with nothing moved: the file is untouched.
    if (platform::IsAccessDenied(Error) &&
        platform::ReplaceFailureOf(Error) == platform::ReplaceFailure::NothingMoved) {
      (void)platform::RemoveFile(Temporary);
      return false;
    }
    RemoveIfTargetStands(Target, Temporary);
    FailSave(Path, Error);
  }
  return true;
}

} // namespace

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

// The file that Path, with these attributes, leads to: see LinkTarget.
std::u16string TargetOf(std::u16string_view Path, uint32_t Attributes) {
  if (!(Attributes & platform::AttributeReparsePoint))
    return std::u16string(Path);
  const auto Final = platform::FinalPathName(Path);
  return Final ? PathFromFinalName(*Final) : std::u16string(Path);
}

TSaveSite LookBeforeSaving(std::u16string_view Path, SaveMode Mode) {
  if (!UsablePath(Path) || NameStart(Path) == Path.size())
    FailSave(Path);
  // A look-up that cannot tell what is there stops the save before anything is written.
  const auto Found = AttributesIfAny(Path);
  if (!Found)
    FailSave(Path, Found.Error());
  TSaveSite Site;
  Site.Target = *Found ? TargetOf(Path, **Found) : std::u16string(Path);
  if (!UsablePath(Site.Target))
    FailSave(Path);
  const auto Looked = Site.Target == Path ? Found : AttributesIfAny(Site.Target);
  if (!Looked)
    FailSave(Path, Looked.Error());
  Site.Attributes = *Looked;
  if (!Site.Attributes)
    return Site;
  if (Mode == SaveMode::CreateOnly)
    FailSave(Path, platform::AlreadyExists());
  // Checked here because a platform that ignores the attribute (Wine as root) would replace it.
  if (*Site.Attributes & (platform::AttributeReadOnly | platform::AttributeDirectory))
    FailSave(Path, platform::AccessDenied());
  try {
    Site.Former = LoadAnsiStringFromFile(Site.Target);
  } catch (const Exception& E) {
    FailSave(Path, E.Code());
  }
  return Site;
}

SaveStrategy ChooseSaveStrategy(std::u16string_view Path, const TSaveSite& Site) {
  if (!Site.Attributes)
    return SaveStrategy::Create;
  // A link the system would not resolve: written through, so that it stays a link.
  if ((*Site.Attributes & platform::AttributeReparsePoint) && Site.Target == Path)
    return SaveStrategy::RewriteInPlace;
  // A replace gives the file a new identity: its other names would keep the former content.
  if (const auto Links = platform::LinkCount(Site.Target); Links && *Links > 1)
    return SaveStrategy::RewriteInPlace;
  // A folder that forbids deleting refuses the replace: known before a temporary file exists
  // that it would not let go of either.
  if (const std::error_code Refused = RetriedWhileBusy(
          WhileFileIsHeld, [&] { return platform::CheckReplaceable(Site.Target); })) {
    if (platform::IsAccessDenied(Refused))
      return SaveStrategy::RewriteInPlace;
    FailSave(Path, Refused);
  }
  return SaveStrategy::Replace;
}

} // namespace marigold::save

namespace marigold {

void SaveAnsiStringToFile(std::u16string_view Path, std::string_view Data, SaveMode Mode,
                          std::u16string_view CopyFolder) {
  const save::TSaveSite Site = save::LookBeforeSaving(Path, Mode);
  if (save::ChooseSaveStrategy(Path, Site) == save::SaveStrategy::RewriteInPlace ||
      !save::ThroughTemporary(Path, Site, Data, CopyFolder))
    save::RewriteKeepingCopy(Path, Site.Target, Site.Former, Data, CopyFolder, *Site.Attributes);
}

} // namespace marigold
