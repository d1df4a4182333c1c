#pragma once

// How a save names the files it makes and the records it keeps: the sizes and checksums in a
// copy's name, the record's text, and the look for both by name. Only the save and its recovery
// use it.

#include "platform/Files.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marigold::save {

// A longer path, or one that a NUL would cut short, is never handed to the platform.
[[nodiscard]] bool UsablePath(std::u16string_view Path);
// Index where the file name starts; Path.size() when Path names no file a save writes: nothing
// behind its last separator, or a "/" there, which the system would take for one.
[[nodiscard]] size_t NameStart(std::u16string_view Path);
// A fresh number for a name: two saves at once never pick the same.
[[nodiscard]] uint32_t NextToken();
// Folder and Name joined by one separator.
[[nodiscard]] std::u16string InFolder(std::u16string_view Folder, std::u16string_view Name);

// The size and CRC-32 of some bytes: written into the name of a copy, they prove it complete.
struct Record {
  uint32_t Size = 0;
  uint32_t Crc = 0;
  bool operator==(const Record&) const = default;
};
[[nodiscard]] Record RecordOf(std::string_view Bytes);

// The files a save makes, named "<file>.~" + kind + records + "." + four hex digits, so that a
// later command knows them: the new content on its way in (n, one record), the former file as
// the replace's backup (b, one record), the copy kept while the file is rewritten in place (c,
// the former content's record and the new content's).
enum class CopyKind : char16_t { New = u'n', Backup = u'b', Former = u'c' };
[[nodiscard]] std::u16string CopySuffix(CopyKind Kind, std::initializer_list<Record> Records);

struct CopyName {
  CopyKind Kind{};
  Record Content;           // what the copy holds
  std::optional<Record> To; // for a copy kept during a rewrite in place: what was being written
};
// The suffix behind the file's own name, as CopySuffix made it; nothing for any other name.
[[nodiscard]] std::optional<CopyName> ParseCopySuffix(std::u16string_view Suffix);
// The name in the user's own folder under which copies of Target are kept: a key of its path.
[[nodiscard]] std::u16string CopyKey(std::u16string_view Target);
// A name beside Target that says what it holds; a bare temporary name where that does not fit.
[[nodiscard]] std::u16string OurSibling(std::u16string_view Target, CopyKind Kind, Record Content);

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
[[nodiscard]] SaveRecord SaveRecordOf(std::optional<Record> From, std::string_view Data,
                                      bool InPlace);
// The name of a new record of Target in CopyFolder.
[[nodiscard]] std::u16string NewRecordPath(std::u16string_view Target,
                                           std::u16string_view CopyFolder);
[[nodiscard]] std::string RecordText(const SaveRecord& R);
// The record's fields; nothing for a record cut short (its save then made no copy yet).
[[nodiscard]] std::optional<SaveRecord> ParseRecord(std::string_view Text);
// Whether the save that R records made a copy so named.
[[nodiscard]] bool Made(const SaveRecord& R, const CopyName& Name);

struct FoundCopy {
  std::u16string Path;
  CopyName Name;
  uint64_t Size = 0; // on the disk, as listed
};
// The files named as a save of Target names its copies, beside it and in CopyFolder: whose they
// are is for the records to say. A listing the system refuses throws the load error.
[[nodiscard]] std::vector<FoundCopy> CopiesOf(std::u16string_view Target,
                                              std::u16string_view CopyFolder);
// The records of saves of Target in CopyFolder, the newest first; records cut short (their
// save ended before it made a copy) in Unreadable.
[[nodiscard]] std::vector<SaveRecord> RecordsOf(std::u16string_view Target,
                                                std::u16string_view CopyFolder,
                                                std::vector<std::u16string>* Unreadable = nullptr);
// The newest record that proves Copy ours: made by a save that recorded it, its size on the disk
// the one recorded (any other is never read, however large).
[[nodiscard]] const SaveRecord* ProvenBy(const std::vector<SaveRecord>& Records,
                                         const FoundCopy& Copy);
// The copy's bytes when they are what its name says: a copy cut short is never taken. One that
// cannot be read now throws the load error, so that nothing is decided without it.
[[nodiscard]] std::optional<std::string> CompleteBytes(const FoundCopy& Copy);

} // namespace marigold::save
