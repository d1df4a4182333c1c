#include "CheckReport.h"

#include "base/LongPath.h"
#include "base/TextFormat.h"
#include "base/Unicode.h"
#include "lib/FileNameUnit.h"
#include "lib/FileUnit.h"
#include "platform/MenuDrawing.h"
#include "plugin/FavouritesMenu.h"
#include "text/StringRecordList.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace marigold::check {

using plugin::FavouriteKind;
using plugin::TFavouriteEntry;

namespace {

constexpr char16_t FullWidthSpace = u'\u3000';
constexpr std::u16string_view Spaces = u" \u3000";

// Where a path begins: a drive ("C:\"), a share ("\\") or an environment variable ("%").
bool StartsAPath(std::u16string_view S) {
  const bool Letter =
      !S.empty() && ((S[0] >= u'A' && S[0] <= u'Z') || (S[0] >= u'a' && S[0] <= u'z'));
  return S.starts_with(u"\\\\") || S.starts_with(u'%') ||
         (Letter && S.size() >= 3 && S[1] == u':' && (S[2] == u'\\' || S[2] == u'/'));
}

// Text written as a caption, not as a path: no separator, drive, extension or variable.
bool LooksLikeCaption(std::u16string_view S) {
  return !S.empty() && S != u"-" && S.find_first_of(u"\\/:.%\t") == std::u16string_view::npos;
}

// The line's indentation holds a space (ASCII or full-width): people indent with spaces where
// only TABs count.
bool IndentedWithSpaces(std::u16string_view Raw) {
  for (const char16_t C : Raw) {
    if (C == u' ' || C == FullWidthSpace)
      return true;
    if (C >= 33)
      return false;
  }
  return false;
}

// In a line without a TAB, the spaces a path follows: where a TAB was meant between a caption
// and the path. The caption holds no backslash, so a path's own spaces never count.
std::optional<std::pair<size_t, size_t>> SpacesBeforePath(std::u16string_view Written) {
  for (size_t At = Written.find_first_of(Spaces); At != std::u16string_view::npos;) {
    const size_t End = Written.find_first_not_of(Spaces, At);
    if (End == std::u16string_view::npos)
      return std::nullopt;
    if (At > 0 && StartsAPath(Written.substr(End)) &&
        Written.substr(0, At).find(u'\\') == std::u16string_view::npos)
      return std::pair(At, End);
    At = Written.find_first_of(Spaces, End);
  }
  return std::nullopt;
}

// "//" followed by a blank or a non-ASCII character: a comment in the style of C, not the
// "//server/share" some write for a share.
bool IsSlashComment(std::u16string_view S) {
  return S.starts_with(u"//") && (S.size() == 2 || S[2] == u' ' || S[2] >= 0x80);
}

struct TIgnoredLine {
  int32_t Index, Depth, MostAllowed;
};

// Builds the menu with the plug-in's own builder and notes where each line went: the popup its
// entry or header lies in and, for a header, the popup opened for the lines under it. Whether the
// root reaches them is read from the menu that was built.
struct TCheckWalk {
  plugin::TFavouritesMenuBuilder& Builder;
  std::vector<bool> IsItem; // by line: the line makes an entry
  std::vector<TIgnoredLine> Ignored;
  std::vector<int32_t> Headers;            // header lines in order
  std::vector<platform::MenuHandle> In;    // by line: the popup its entry or header lies in
  std::vector<platform::MenuHandle> Opens; // by header line: the popup opened right after it
  int32_t Opening = -1;                    // the header line just read, until the next popup

  TCheckWalk(plugin::TFavouritesMenuBuilder& B, int32_t Count)
      : Builder(B), IsItem(static_cast<size_t>(Count)), In(IsItem.size()), Opens(IsItem.size()) {}

  void Ignore(int32_t Index, int32_t Depth, int32_t MostAllowed) {
    Ignored.push_back({Index, Depth, MostAllowed});
  }
  void NewLevelMenu(int32_t Level) {
    Builder.NewLevelMenu(Level);
    if (Opening >= 0)
      Opens[static_cast<size_t>(Opening)] = Builder.LevelMenu(Level);
    Opening = -1;
  }
  void AddFavouriteItem(int32_t Level, int32_t Index, std::u16string_view Text) {
    Builder.AddFavouriteItem(Level, Index, Text);
    IsItem[static_cast<size_t>(Index)] = true;
    In[static_cast<size_t>(Index)] = Builder.LevelMenu(Level);
    Opening = -1;
  }
  void HeaderLine(int32_t Index, int32_t Level) {
    Headers.push_back(Index);
    In[static_cast<size_t>(Index)] = Builder.LevelMenu(Level);
    Opening = Index;
  }
  void PushCaption(int32_t Level, std::u16string_view Text) { Builder.PushCaption(Level, Text); }
  std::u16string PopCaption(int32_t Level) { return Builder.PopCaption(Level); }
  void AttachSubmenu(int32_t Level, std::u16string_view Text) {
    Builder.AttachSubmenu(Level, Text);
  }

  // The header's submenu was attached where the header lies: the walk closed it.
  bool Closed(int32_t Header) const {
    const platform::MenuHandle Submenu = Opens[static_cast<size_t>(Header)];
    return Submenu && std::ranges::any_of(platform::ReadMenu(In[static_cast<size_t>(Header)]),
                                          [&](const auto& M) { return M.Submenu == Submenu; });
  }

  // The first ignored line after Index: what keeps a submenu open from there on. Without ignored
  // lines every header's submenu is closed by the last entry before a shallower line.
  std::optional<TIgnoredLine> IgnoredAfter(int32_t Index) const {
    for (const TIgnoredLine& L : Ignored)
      if (L.Index > Index)
        return L;
    return std::nullopt;
  }
  bool IsIgnored(int32_t Index) const {
    return std::any_of(Ignored.begin(), Ignored.end(),
                       [Index](const TIgnoredLine& L) { return L.Index == Index; });
  }
};

// The file's lines as bytes, split where the plug-in splits its text: the bytes (or UTF-16
// units) widened one to one, so that CR and LF are found where they are.
std::vector<std::string_view> ByteLines(std::string_view Body, TextEncoding Encoding) {
  const size_t Unit =
      Encoding == TextEncoding::Utf16Le || Encoding == TextEncoding::Utf16Be ? 2 : 1;
  std::u16string Wide;
  if (Unit == 1)
    Wide.assign(Body.begin(), Body.end());
  else
    Wide = DecodeText(std::string(ByteOrderMark(Encoding)) + std::string(Body), Encoding);
  TCommonStringRecordList Split;
  Split.SetText(Wide);
  std::vector<std::string_view> Lines;
  size_t Offset = 0;
  for (int32_t I = 0; I < Split.Count(); ++I) {
    const size_t Size = std::min(Split.GetItem(I).size() * Unit, Body.size() - Offset);
    Lines.push_back(Body.substr(Offset, Size));
    Offset += Size;
  }
  return Lines;
}

bool EndsInBreak(std::u16string_view S) {
  return !S.empty() && (S.back() == u'\n' || S.back() == u'\r');
}

// The file's own lines, and the one each of the plug-in's lines starts on. An ANSI lead byte
// takes the byte behind it even when that is a line break: the text then has fewer lines than
// the file, and every line behind it would be named one too early.
struct TFileLines {
  std::vector<std::string_view> Bytes; // by file line, its line break included
  std::vector<bool> BreakLost;         // by file line: its line break is read into a character
  std::vector<int32_t> Number;         // by text line: the file line it starts on, from 1
  std::vector<bool> Joined;            // by text line: it runs over more than one file line

  TFileLines(std::string_view Data, TextEncoding Encoding, const TCommonStringRecordList& Lines) {
    const std::string Mark(ByteOrderMark(Encoding));
    Bytes = ByteLines(Data.substr(Mark.size()), Encoding);
    // The units the text holds up to the end of each file line. A line break that stays one
    // ends a character, so the decoding starts afresh behind it.
    std::vector<size_t> Ends;
    size_t Units = 0;
    std::string Pending;
    for (std::string_view Line : Bytes) {
      Pending += Line;
      const std::u16string Text = DecodeText(Mark + Pending, Encoding);
      Ends.push_back(Units + Text.size());
      const bool HasBreak = !Line.empty() && (Line.back() == '\n' || Line.back() == '\r');
      BreakLost.push_back(Encoding == TextEncoding::Ansi && HasBreak && !EndsInBreak(Text));
      if (EndsInBreak(Text)) {
        Units += Text.size();
        Pending.clear();
      }
    }
    size_t Start = 0, FileLine = 0;
    for (int32_t I = 0; I < Lines.Count(); ++I) {
      while (FileLine < Ends.size() && Ends[FileLine] <= Start)
        ++FileLine;
      Number.push_back(static_cast<int32_t>(FileLine) + 1);
      Start += Lines.GetItem(I).size();
    }
    for (size_t I = 0; I < Number.size(); ++I) {
      const size_t Next =
          I + 1 < Number.size() ? static_cast<size_t>(Number[I + 1]) : Bytes.size() + 1;
      Joined.push_back(Next > static_cast<size_t>(Number[I]) + 1);
    }
  }
};

struct TEncodingCheck {
  int32_t Fault = 0;    // the line that is not UTF-8 in a file that otherwise is
  bool Misread = false; // no line means what it says
};

TEncodingCheck CheckEncoding(std::string_view Bytes, TextEncoding Encoding, const TFileLines& File,
                             std::vector<Diagnostic>& Out) {
  Out.push_back({0, Severity::Note, Problem::Encoding, {std::u16string(EncodingName(Encoding))}});
  const std::string_view Mark = ByteOrderMark(Encoding);
  if (Encoding == TextEncoding::Ansi) {
    // UTF-16 without a byte order mark: ASCII text leaves every other byte NUL.
    size_t Pairs = Bytes.size() / 2, EvenZeros = 0, OddZeros = 0;
    for (size_t I = 0; I + 1 < Bytes.size(); I += 2) {
      EvenZeros += Bytes[I] == '\0';
      OddZeros += Bytes[I + 1] == '\0';
    }
    if (Pairs > 0 && std::max(EvenZeros, OddZeros) * 4 >= Pairs) {
      Out.push_back(
          {0, Severity::Warning, Problem::LooksLikeUtf16, {OddZeros >= EvenZeros ? u"LE" : u"BE"}});
      return {0, true};
    }
    // UTF-8 with a broken sequence somewhere: more of its high bytes read as UTF-8 characters
    // than not. Code page 932 text rarely does, as its usual lead bytes cannot start one. Every
    // other line's oddity follows from that one: it alone is named.
    const std::u16string AsUtf8 = DecodeText(Bytes, TextEncoding::Utf8);
    const auto Broken = std::count(AsUtf8.begin(), AsUtf8.end(), ReplacementCharacter);
    const auto Characters = std::count_if(AsUtf8.begin(), AsUtf8.end(), [](char16_t C) {
      return C >= 0x80 && C != ReplacementCharacter;
    });
    if (Characters > 0 && Characters >= Broken)
      for (size_t I = 0; I < File.Bytes.size(); ++I)
        if (DecodeText(File.Bytes[I], TextEncoding::Utf8).find(ReplacementCharacter) !=
            std::u16string::npos) {
          const auto Line = static_cast<int32_t>(I) + 1;
          Out.push_back({0, Severity::Warning, Problem::LooksLikeUtf8, {Decimal(Line)}});
          return {Line, false};
        }
  }
  // Bytes that do not read back as themselves are not text of the encoding: the menu shows
  // substitutes for them.
  const std::u16string Name(EncodingName(Encoding));
  for (size_t I = 0; I < File.Bytes.size(); ++I) {
    const auto Line = static_cast<int32_t>(I) + 1;
    const std::u16string Text =
        DecodeText(std::string(Mark) + std::string(File.Bytes[I]), Encoding);
    const std::optional<std::string> Again = EncodeTextExactly(Text, Encoding);
    if (File.BreakLost[I] && I + 1 < File.Bytes.size())
      Out.push_back({Line, Severity::Warning, Problem::JoinedLine, {Name, Decimal(Line + 1)}});
    else if (!Again || *Again != File.Bytes[I] ||
             (Encoding != TextEncoding::Ansi &&
              Text.find(ReplacementCharacter) != std::u16string::npos))
      Out.push_back({Line, Severity::Warning, Problem::UnstorableBytes, {Name}});
  }
  return {};
}

// The entries of Menu and its submenus; Reached gets every popup read.
std::vector<TreeItem> ReadTree(platform::MenuHandle Menu, const std::vector<int32_t>& Number,
                               std::set<platform::MenuHandle>& Reached) {
  Reached.insert(Menu);
  std::vector<TreeItem> Items;
  for (const platform::MenuItem& Item : platform::ReadMenu(Menu)) {
    TreeItem T;
    T.Separator = (Item.Flags & platform::MenuSeparator) != 0;
    if (!T.Separator) {
      T.Caption = Item.Caption;
      T.Id = Item.Id;
      T.Grayed = (Item.Flags & platform::MenuGrayed) != 0;
      T.Disabled = (Item.Flags & platform::MenuDisabled) != 0;
      T.Submenu = Item.Submenu != nullptr;
      if (Item.Submenu)
        T.Children = ReadTree(Item.Submenu, Number, Reached);
      else if (Item.Id >= 1 && Item.Id <= Number.size())
        T.Line = Number[Item.Id - 1];
    }
    Items.push_back(std::move(T));
  }
  return Items;
}

// The server a path names ('\\srv' of '\\srv\share\x' or '\\?\UNC\srv\share\x'); empty for a
// path on this machine.
std::u16string ServerOf(std::u16string_view Path) {
  // The device form '\\.\UNC\' names a share as the long form does.
  for (const std::u16string_view Long : {LongUncPrefix, std::u16string_view(u"\\\\.\\UNC\\")})
    if (Path.size() > Long.size() && CaseFoldedPath(Path.substr(0, Long.size())) == Long)
      return u"\\\\" +
             std::u16string(Path.substr(Long.size(), Path.find(u'\\', Long.size()) - Long.size()));
  if (!StartsWithUNCPrefix(Path) || Path[2] == u'?' || Path[2] == u'.')
    return {};
  return std::u16string(Path.substr(0, Path.find(u'\\', 2)));
}

enum class ServerRule : uint8_t { Local, Asked, NotAsked, FromVariable };

// Whether the checker looks an entry's target up: a server's name put in by a variable never is
// (the file would pick the server this program logs on to), another server's path with AskServers.
ServerRule RuleFor(const TFavouriteEntry& E, bool AskServers) {
  const std::u16string Server = ServerOf(E.Line.ExpandedPath);
  if (Server.empty())
    return ServerRule::Local;
  if (CaseFoldedPath(ServerOf(E.Line.Path)) != CaseFoldedPath(Server))
    return ServerRule::FromVariable;
  return AskServers ? ServerRule::Asked : ServerRule::NotAsked;
}

// One pass over the plug-in's lines, each diagnostic named by the file line it is on.
class TChecker {
public:
  TChecker(const TFileLines& File, TEncodingCheck Encoding, std::vector<Diagnostic>& Out,
           bool AskServers)
      : FFile(File), FEncoding(Encoding), FOut(Out), FAskServers(AskServers) {
    for (const Diagnostic& D : Out)
      if (D.Kind == Problem::UnstorableBytes || D.Kind == Problem::JoinedLine)
        FGarbled.insert(D.Line);
  }

  int32_t Line(int32_t Index) const { return FFile.Number[static_cast<size_t>(Index)]; }

  Diagnostic& Add(int32_t Index, Severity Level, Problem Kind,
                  std::vector<std::u16string> Args = {}) {
    Diagnostic D{Line(Index), Level, Kind, std::move(Args)};
    // Text read from mangled bytes, or lines run together, follow from the encoding's one bad
    // line.
    const bool Mangled = std::any_of(D.Args.begin(), D.Args.end(), [](const std::u16string& A) {
      return std::any_of(A.begin(), A.end(), [](char16_t C) { return C >= 0x80; });
    });
    if (FEncoding.Fault != 0 && D.Line != FEncoding.Fault &&
        (Mangled || FFile.Joined[static_cast<size_t>(Index)]))
      D.Because = FEncoding.Fault;
    FOut.push_back(std::move(D));
    return FOut.back();
  }

  // By text line: the header line spaces in its indentation meant it to be under, or -1; and for
  // such a header, the file line of the first of them.
  std::vector<int32_t> Under;
  std::vector<std::u16string> UnderCaption;
  std::map<int32_t, int32_t> SpacedBelow;

  const std::u16string* MeantUnder(int32_t I) const {
    const int32_t Header = Under[static_cast<size_t>(I)];
    return Header < 0 ? nullptr : &UnderCaption[static_cast<size_t>(Header)];
  }

  void Entry(int32_t I, int32_t Depth, const TFavouriteEntry& E, std::u16string_view Trimmed,
             std::u16string_view Folder) {
    // What the plug-in classifies and opens: the path with its variables put in.
    const std::u16string& Path = E.Line.ExpandedPath;
    const std::u16string& Written = E.Line.Path;
    if (Path != Written)
      Add(I, Severity::Note, Problem::Expanded, {Written, Path});
    const Outcome Effect = E.Kind == FavouriteKind::Missing ? Outcome::Grayed
                           : E.Kind == FavouriteKind::NotAbsolute && !Trimmed.empty()
                               ? Outcome::Disabled
                               : Outcome::None;
    if (!NamedCause(I, Depth, E, Trimmed, Effect))
      PlainCause(I, E, Trimmed, Folder, Path != Written, Effect);
    if (E.Line.FieldCount == 1 && E.Kind != FavouriteKind::NotAbsolute &&
        E.Kind != FavouriteKind::Malformed && Path.ends_with(u'\\') &&
        ExtractFileName(Path).empty()) {
      const bool Root = Path.size() == 3 && StartsWithDrivePrefix(Path);
      Add(I, Severity::Warning, Root ? Problem::RootWithoutCaption : Problem::TrailingBackslash,
          {Path, E.Caption});
    }
    if (E.Kind == FavouriteKind::Separator || E.Kind == FavouriteKind::Malformed ||
        E.Kind == FavouriteKind::NotAbsolute)
      return;
    const std::u16string Target = plugin::FormatFavouriteTarget(Path, E.Line.Options);
    const auto [Earlier, Fresh] = FTargets.emplace(CaseFoldedPath(Target), Line(I));
    if (!Fresh)
      Add(I, Severity::Note, Problem::Duplicate, {Decimal(Earlier->second)});
  }

  void Header(int32_t I, int32_t Depth, std::u16string_view Trimmed) {
    if (Trimmed.empty()) {
      Add(I, Severity::Note, Problem::EmptyHeader);
    } else {
      const TFavouriteEntry E = plugin::FavouriteEntry(Trimmed);
      if (E.Kind != FavouriteKind::Separator &&
          (E.Line.FieldCount >= 2 || E.Kind == FavouriteKind::Unanswered))
        Add(I, Severity::Warning, Problem::HeaderWithTarget, {E.Line.Target});
      if (const std::u16string* Caption = MeantUnder(I))
        Add(I, Severity::Warning, Problem::SpaceIndent, {*Caption, Decimal(Depth + 1)});
      else if (Trimmed.front() == FullWidthSpace)
        Add(I, Severity::Warning, Problem::FullWidthSpaceFirst, {std::u16string(Trimmed)});
    }
  }

private:
  // The one cause a look at the line can name for an entry that does not work; false when there
  // is none to name, or nothing goes wrong.
  bool NamedCause(int32_t I, int32_t Depth, const TFavouriteEntry& E, std::u16string_view Trimmed,
                  Outcome Effect) {
    const std::u16string& Written = E.Line.Path;
    const auto Named = [&](Problem Kind, std::vector<std::u16string> Args) {
      Add(I, Severity::Warning, Kind, std::move(Args)).Effect = Effect;
      return true;
    };
    const bool Broken = Effect != Outcome::None;
    const bool Unlabelled = E.Line.FieldCount == 1;
    // A comment mark, spaces for indentation or a full-width space that leads the path is what
    // breaks it; in front of a caption it is said besides whatever else is wrong.
    const char16_t First = Trimmed.empty() ? u'\0' : Trimmed.front();
    const std::u16string Mark = First == u';' || First == u'#' ? std::u16string(1, First)
                                : IsSlashComment(Trimmed)      ? u"//"
                                                               : u"";
    if (!Mark.empty() && Unlabelled && Broken)
      return Named(Problem::CommentLine, {Mark});
    if (const std::u16string* Caption = MeantUnder(I)) {
      if (Unlabelled && Broken)
        return Named(Problem::SpaceIndent, {*Caption, Decimal(Depth + 1)});
      Add(I, Severity::Warning, Problem::SpaceIndent, {*Caption, Decimal(Depth + 1)});
    } else if (First == FullWidthSpace) {
      if (Unlabelled && Broken)
        return Named(Problem::FullWidthSpaceFirst, {std::u16string(Trimmed)});
      Add(I, Severity::Warning, Problem::FullWidthSpaceFirst, {std::u16string(Trimmed)});
    }
    if (!Mark.empty())
      Add(I, Severity::Note, Problem::CommentLine, {Mark});
    if (!Broken)
      return false;
    if (Written.starts_with(u'"') || Written.ends_with(u'"'))
      return Named(Problem::QuotedPath, {Written});
    // Spaces where the TAB belongs make the whole line one path: what follows from that (a colon
    // or doubled backslash inside it) is no cause of its own.
    if (const auto Run = Unlabelled ? SpacesBeforePath(Written) : std::nullopt) {
      const bool FullWidthOnly =
          Written.substr(Run->first, Run->second - Run->first).find(u' ') == std::u16string::npos;
      return Named(FullWidthOnly ? Problem::FullWidthSpace : Problem::SpacesForTab,
                   {Written, Written.substr(0, Run->first)});
    }
    if (const size_t At = Written.find(FullWidthSpace); At == 0) {
      return Named(Problem::FullWidthSpaceFirst, {Written});
    } else if (At != std::u16string::npos) {
      // Between a caption and a path it stands for the TAB; anywhere else (before an option, at
      // the end) for a half-width space.
      const size_t Next = Written.find_first_not_of(u"\u3000 ", At);
      if (Next == std::u16string::npos && E.Line.Options.empty())
        return Named(Problem::FullWidthSpaceEnd, {Written});
      const bool Caption = Unlabelled && Next != std::u16string::npos && Written[Next] != u'/';
      return Named(Caption ? Problem::FullWidthSpace : Problem::FullWidthSpaceOption,
                   {Written, Written.substr(0, At)});
    }
    if (E.Line.TooLong)
      return Named(Problem::PathTooLong, {Written, Decimal(static_cast<int64_t>(MostPathUnits))});
    if (E.Line.UnsetNames.empty())
      return false;
    std::vector<std::u16string> Seen;
    for (const std::u16string& Name : E.Line.UnsetNames)
      if (std::find(Seen.begin(), Seen.end(), CaseFoldedPath(Name)) == Seen.end()) {
        Seen.push_back(CaseFoldedPath(Name));
        Named(Problem::UnsetVariable, {u"%" + Name + u"%"});
      }
    return true;
  }

  void PlainCause(int32_t I, const TFavouriteEntry& E, std::u16string_view Trimmed,
                  std::u16string_view Folder, bool Expanded, Outcome Effect) {
    const std::u16string& Path = E.Line.ExpandedPath;
    switch (E.Kind) {
    case FavouriteKind::Malformed:
      Add(I, Severity::Warning, Problem::TooManyFields, {Decimal(E.Line.FieldCount)});
      return;
    case FavouriteKind::NotAbsolute:
      if (Trimmed.empty()) {
        Add(I, Severity::Note, Problem::EmptyLine);
      } else if (!Expanded && E.Line.FieldCount == 1 && LooksLikeCaption(Path) &&
                 !FGarbled.contains(Line(I))) {
        // A caption alone: a header whose lines are missing (or not indented by TAB) first.
        Diagnostic& D = Add(I, Severity::Warning, Problem::CaptionWithoutEntries, {Path});
        D.Effect = Effect;
        if (const auto Below = SpacedBelow.find(I); Below != SpacedBelow.end())
          D.Because = Below->second;
      } else if (const PathRule Rule = BrokenPathRule(Path); Rule == PathRule::None) {
        // A variable's name is no folder: the absolute form would only mislead.
        Add(I, Severity::Warning, Problem::Relative,
            {Path, Folder.empty() || Expanded ? u"" : ResolveRelativePath(Folder, Path)});
      } else {
        Add(I, Severity::Warning, Problem::InvalidPath, {Path}).Rule = Rule;
      }
      return;
    case FavouriteKind::Missing:
      Add(I, Severity::Warning, Problem::Missing, {Path});
      return;
    case FavouriteKind::Unanswered:
      switch (RuleFor(E, FAskServers)) {
      case ServerRule::FromVariable:
        Add(I, Severity::Note, Problem::ServerFromVariable, {E.Line.Path, ServerOf(Path)});
        return;
      case ServerRule::NotAsked:
        Add(I, Severity::Note, Problem::NetworkNotAsked, {Path});
        return;
      case ServerRule::Local:
      case ServerRule::Asked:
        break;
      }
      Add(I, Severity::Note, Problem::Unanswered, {Path, Decimal(plugin::LookupDeadline.count())});
      return;
    case FavouriteKind::Separator:
    case FavouriteKind::Folder:
    case FavouriteKind::File:
      return;
    }
  }

  const TFileLines& FFile;
  TEncodingCheck FEncoding;
  std::vector<Diagnostic>& FOut;
  std::map<std::u16string, int32_t> FTargets; // target -> the file line it was first on
  bool FAskServers;
  std::set<int32_t> FGarbled; // file lines holding bytes read as no character: no caption there
};

// Causes before what follows from them: the file's own first, then each cause with its
// consequences, by line.
void SortCausesFirst(std::vector<Diagnostic>& Diagnostics, int32_t EncodingFault) {
  const auto Key = [EncodingFault](const Diagnostic& D) {
    const int32_t Anchor = D.Because == 0 ? D.Line : D.Because == EncodingFault ? 0 : D.Because;
    return std::tuple(Anchor, D.Because != 0, D.Line);
  };
  std::stable_sort(Diagnostics.begin(), Diagnostics.end(),
                   [&](const Diagnostic& A, const Diagnostic& B) { return Key(A) < Key(B); });
}

} // namespace

void CheckCopies(Report& R, std::u16string_view Path, std::u16string_view CopyFolder) {
  std::vector<std::u16string> Copies;
  try {
    Copies = CopiesNotOurs(Path, CopyFolder);
  } catch (const Exception&) {
    return; // the plug-in names them once the folder can be listed
  }
  // With the file's own diagnostics, before the lines'.
  auto At = std::find_if(R.Diagnostics.begin(), R.Diagnostics.end(),
                         [](const Diagnostic& D) { return D.Line != 0 || D.Because != 0; });
  for (std::u16string& Copy : Copies)
    At = std::next(
        R.Diagnostics.insert(At, {0, Severity::Warning, Problem::CopyNotOurs, {std::move(Copy)}}));
}

Report CheckSettings(std::string_view Bytes, std::u16string_view Folder,
                     plugin::LookupClock::time_point Deadline, bool AskServers) {
  Report R;
  R.Encoding = DetectTextEncoding(Bytes);
  TCommonStringRecordList Lines;
  Lines.SetText(DecodeText(Bytes, R.Encoding));
  const TFileLines File(Bytes, R.Encoding, Lines);

  // The plug-in's own build, look-ups and deadline included; its entries as it appended them.
  plugin::TTargetLookups Lookups(Deadline);
  const auto MayAsk = [AskServers](const TFavouriteEntry& E) {
    const ServerRule Rule = RuleFor(E, AskServers);
    return Rule == ServerRule::Local || Rule == ServerRule::Asked;
  };
  plugin::TFavouritesMenuBuilder Builder(plugin::CollectFavouriteEntries(Lines, Lookups, MayAsk),
                                         &Lookups);
  TCheckWalk Walk(Builder, Lines.Count());
  plugin::WalkFavourites(Lines, Walk);
  const plugin::TFavouritesMenu Menu = Builder.Finish();
  std::set<platform::MenuHandle> Reached;
  R.Tree = ReadTree(Menu.Root(), File.Number, Reached);
  R.Drawing = platform::DescribeMenu(Menu.Root());

  const TEncodingCheck Encoding = CheckEncoding(Bytes, R.Encoding, File, R.Diagnostics);
  if (Encoding.Misread)
    return R;
  TChecker Check(File, Encoding, R.Diagnostics, AskServers);
  const auto Trimmed = [&](int32_t I) { return plugin::TrimBlanksAndControls(Lines.GetItem(I)); };
  // Lines indented with spaces: the header each was most likely meant under. Right after a
  // caption alone, or inside the block of a header at its own level.
  Check.Under.assign(static_cast<size_t>(Lines.Count()), -1);
  Check.UnderCaption.resize(static_cast<size_t>(Lines.Count()));
  for (int32_t I = 1; I < Lines.Count(); ++I) {
    const std::u16string Raw = Lines.GetItem(I);
    if (!IndentedWithSpaces(Raw) || Trimmed(I).empty())
      continue;
    const int32_t Depth = plugin::IndentLevel(Raw),
                  Before = plugin::IndentLevel(Lines.GetItem(I - 1));
    int32_t Header = -1;
    if (Before == Depth && Check.Under[static_cast<size_t>(I - 1)] >= 0) {
      Header = Check.Under[static_cast<size_t>(I - 1)];
    } else if (Before == Depth && !IndentedWithSpaces(Lines.GetItem(I - 1)) &&
               LooksLikeCaption(Trimmed(I - 1))) {
      Header = I - 1;
      Check.SpacedBelow.emplace(Header, Check.Line(I));
    } else if (Before > Depth) {
      int32_t K = I - 1;
      while (K >= 0 && plugin::IndentLevel(Lines.GetItem(K)) > Depth)
        --K;
      if (K >= 0 && plugin::IndentLevel(Lines.GetItem(K)) == Depth &&
          !IndentedWithSpaces(Lines.GetItem(K)) &&
          plugin::IndentLevel(Lines.GetItem(K + 1)) == Depth + 1)
        Header = K;
    }
    Check.Under[static_cast<size_t>(I)] = Header;
    if (Header >= 0)
      Check.UnderCaption[static_cast<size_t>(Header)] = ExtractFileName(Trimmed(Header));
  }
  const auto FollowsFrom = [&](int32_t Index) {
    const auto Cause = Walk.IgnoredAfter(Index);
    return Cause ? Check.Line(Cause->Index) : 0;
  };
  // An over-indented line comes first, with every submenu it keeps from being closed.
  std::set<int32_t> Unclosed;
  std::map<int32_t, std::vector<std::u16string>> Hidden; // by the ignored line's file line
  for (int32_t Header : Walk.Headers)
    if (!Walk.Closed(Header)) {
      Unclosed.insert(Header);
      Hidden[FollowsFrom(Header)].push_back(ExtractFileName(Trimmed(Header)));
    }
  for (const TIgnoredLine& L : Walk.Ignored) {
    if (L.MostAllowed == 0) {
      Check.Add(L.Index, Severity::Warning, Problem::IgnoredBeforeTop, {Decimal(L.Depth)});
      continue;
    }
    const auto Lost = Hidden.find(Check.Line(L.Index));
    Diagnostic& D =
        Check.Add(L.Index, Severity::Warning,
                  Lost == Hidden.end() ? Problem::IgnoredJump : Problem::IgnoredJumpHides,
                  {Decimal(L.Depth), Decimal(L.MostAllowed), Decimal(L.Depth - L.MostAllowed)});
    if (Lost != Hidden.end())
      D.Hidden = Lost->second;
  }
  for (int32_t Header : Walk.Headers) {
    const size_t First = R.Diagnostics.size();
    Check.Header(Header, plugin::IndentLevel(Lines.GetItem(Header)), Trimmed(Header));
    if (Unclosed.contains(Header))
      Check.Add(Header, Severity::Warning, Problem::HeaderNeverClosed,
                {ExtractFileName(Trimmed(Header))});
    // The line that makes it a header is one too deep: what it says follows from that.
    const int32_t Cause = FollowsFrom(Header);
    for (size_t D = First; D < R.Diagnostics.size(); ++D)
      if (R.Diagnostics[D].Kind != Problem::SpaceIndent &&
          R.Diagnostics[D].Kind != Problem::FullWidthSpaceFirst &&
          (Walk.IsIgnored(Header + 1) || R.Diagnostics[D].Kind == Problem::HeaderNeverClosed))
        R.Diagnostics[D].Because = Cause;
  }
  for (int32_t I = 0; I < Lines.Count(); ++I) {
    if (!Walk.IsItem[static_cast<size_t>(I)])
      continue;
    if (!Reached.contains(Walk.In[static_cast<size_t>(I)]))
      Check.Add(I, Severity::Warning, Problem::NotShown).Because = FollowsFrom(I);
    Check.Entry(I, plugin::IndentLevel(Lines.GetItem(I)), Builder.Entries()[static_cast<size_t>(I)],
                Trimmed(I), Folder);
  }
  SortCausesFirst(R.Diagnostics, Encoding.Fault);
  return R;
}

int ExitStatus(const Report& R) {
  return std::any_of(R.Diagnostics.begin(), R.Diagnostics.end(),
                     [](const Diagnostic& D) { return D.Level == Severity::Warning; })
             ? 1
             : 0;
}

} // namespace marigold::check

namespace marigold::check {

namespace {

// The lines of a file as the plug-in reads it; a line break at the end starts no line.
std::vector<std::u16string> LinesOf(std::string_view Bytes) {
  const std::u16string Text = DecodeText(Bytes, DetectTextEncoding(Bytes));
  std::vector<std::u16string> Lines;
  size_t Start = 0;
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] != u'\r' && Text[I] != u'\n')
      continue;
    Lines.push_back(Text.substr(Start, I - Start));
    if (Text[I] == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n')
      ++I;
    Start = I + 1;
  }
  if (Start < Text.size())
    Lines.push_back(Text.substr(Start));
  return Lines;
}

// Beyond this many line pairs the table would take too long and too much memory.
constexpr size_t ComparedPairs = 4'000'000;

} // namespace

LineChanges CompareLines(std::string_view Current, std::string_view Version) {
  const std::vector<std::u16string> From = LinesOf(Current), To = LinesOf(Version);
  size_t Head = 0;
  while (Head < From.size() && Head < To.size() && From[Head] == To[Head])
    ++Head;
  size_t Tail = 0;
  while (Tail < From.size() - Head && Tail < To.size() - Head &&
         From[From.size() - 1 - Tail] == To[To.size() - 1 - Tail])
    ++Tail;
  const size_t N = From.size() - Head - Tail, M = To.size() - Head - Tail;
  size_t Common = 0;
  if (N != 0 && M != 0 && N > ComparedPairs / M) {
    // Too many pairs for the table: the lines are matched whatever their order.
    std::map<std::u16string_view, size_t> Left;
    for (size_t I = Head; I < From.size() - Tail; ++I)
      ++Left[From[I]];
    for (size_t J = Head; J < To.size() - Tail; ++J)
      if (auto Found = Left.find(To[J]); Found != Left.end() && Found->second > 0) {
        --Found->second;
        ++Common;
      }
  } else if (N != 0 && M != 0) {
    // One row of the longest-common-subsequence table at a time.
    std::vector<size_t> Row(M + 1, 0), Next(M + 1, 0);
    for (size_t I = 0; I < N; ++I) {
      for (size_t J = 0; J < M; ++J)
        Next[J + 1] = From[Head + I] == To[Head + J] ? Row[J] + 1 : std::max(Row[J + 1], Next[J]);
      std::swap(Row, Next);
    }
    Common = Row[M];
  }
  return {N - Common, M - Common};
}

} // namespace marigold::check
