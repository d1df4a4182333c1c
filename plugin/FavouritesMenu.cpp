/*
 * Parses the lines of the favourites settings file into menu entries and builds a tree of popup
 * menus from them. Each trimmed line becomes a TFavouriteEntry: a separator, a malformed line, a
 * path that is not absolute, or an absolute path whose file, folder or missing state a target
 * lookup answers later. BuildFavouritesMenu walks the lines twice with WalkFavourites. The first
 * walk, through TEntryCollector, makes the entries and asks their lookups. The second, through
 * TFavouritesMenuBuilder, answers each entry as it appends it, keeps one current popup per indent
 * level and attaches children to their parent. Popups never attached are handed over with the
 * root.
 */
#include "plugin/FavouritesMenu.h"

#include "lib/FileNameUnit.h"
#include "platform/Shell.h"
#include "text/StringRecordList.h"
#include "text/StringSplitterUnit.h"
#include "text/StringUnit.h"
#include "text/SystemError.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace marigold::plugin {

using platform::MenuHandle;
using platform::UniqueMenu;

namespace {

constexpr std::u16string_view Tab = u"\t";
constexpr std::u16string_view OptionsDelimiter = u" /";

// Every code unit up to and including the space counts, so tabs, CR and LF are trimmed too.
bool IsBlankOrControl(char16_t C) {
  return C < 33;
}

} // namespace

// For example, u"\t a b \r\n" gives u"a b", and an all-blank line gives an empty string.
std::u16string TrimBlanksAndControls(std::u16string_view S) {
  size_t First = 0;
  size_t Last = S.size();
  while (First < Last && IsBlankOrControl(S[First]))
    ++First;
  while (Last > First && IsBlankOrControl(S[Last - 1]))
    --Last;
  return std::u16string(S.substr(First, Last - First));
}

// Doubling '&' makes the menu show it instead of taking it as an access key: "R&D" becomes "R&&D".
std::u16string LiteralMenuText(std::u16string_view S) {
  return DoubledEvery(S, u'&');
}

TFavouriteLine ParseFavouriteLine(std::u16string_view TrimmedText) {
  TFavouriteLine Line;
  // Empty fields are kept, so "a\t\tb" has three fields and becomes malformed rather than a label
  // and a target. One field, or three or more, makes the whole text the target.
  const TStringSplitter Fields(std::u16string(TrimmedText), {std::u16string(Tab)}, sfKeepEmpty);
  Line.FieldCount = Fields.Count();
  if (Line.FieldCount == 2) {
    Line.Label = Fields.GetWord(0);
    Line.Target = Fields.GetWord(1);
  } else {
    Line.Target = TrimmedText;
  }
  Line.Path = ExtractBefore(Line.Target, OptionsDelimiter);
  Line.Options = ExtractAfter(Line.Target, OptionsDelimiter);
  // An Options equal to the whole target counts as no options.
  if (Line.Options == Line.Target)
    Line.Options.clear();
  // All or nothing: a path with a name left in would be neither what was written nor meant.
  // Paths mean what they mean to Explorer, though this process may be a 32-bit one.
  TExpandedPath Expanded = ExpandEnvironmentNames(Line.Path, [](std::u16string_view Name) {
    return NativeEnvironmentValue(Name, platform::EnvironmentValue);
  });
  // A path too long for Windows is kept as written: its entry is disabled and shows that.
  Line.TooLong = Expanded.TooLong;
  // The path falls back to its written form when any name is unset or the expansion is too long.
  Line.ExpandedPath =
      Expanded.UnsetNames.empty() && !Line.TooLong ? std::move(Expanded.Path) : Line.Path;
  Line.UnsetNames = std::move(Expanded.UnsetNames);
  return Line;
}

std::u16string FormatFavouriteTarget(std::u16string_view Path, std::u16string_view Options) {
  std::u16string Target(Path);
  if (!Options.empty())
    Target.append(OptionsDelimiter).append(Options);
  return Target;
}

// The tab follows only a non-empty label, so an unlabelled favourite is saved as one field, and
// ParseFavouriteLine reads it back as a target only.
std::u16string FormatFavouriteLine(std::u16string_view Label, std::u16string_view Path,
                                   std::u16string_view Options) {
  std::u16string Line(Label);
  if (!Label.empty())
    Line += Tab;
  return Line + FormatFavouriteTarget(Path, Options);
}

TFavouriteEntry FavouriteEntry(std::u16string_view TrimmedText) {
  if (TrimmedText == u"-")
    return {FavouriteKind::Separator, {}, {}, platform::MenuSeparator};
  TFavouriteEntry Entry;
  Entry.Line = ParseFavouriteLine(TrimmedText);
  const TFavouriteLine& Line = Entry.Line;
  if (Line.FieldCount >= 3) {
    Entry.Kind = FavouriteKind::Malformed;
    Entry.Caption = TrimmedText;
    Entry.Flags = platform::MenuDisabled;
    return Entry;
  }
  const std::u16string& Path = Line.ExpandedPath;
  // Only drive and UNC paths count. Other paths stay disabled and never get a lookup.
  const bool IsAbsolute = !Line.TooLong && (IsValidDrivePath(Path) || IsValidUNCPath(Path));
  Entry.Kind = IsAbsolute ? FavouriteKind::Unanswered : FavouriteKind::NotAbsolute;
  // A written caption keeps "&" as its access key; a name's "&" is part of the name.
  Entry.Caption = Line.FieldCount == 2 ? Line.Label
                                       : LiteralMenuText(IsAbsolute ? ExtractFileName(Path) : Path);
  Entry.Flags = IsAbsolute ? platform::MenuString : platform::MenuDisabled;
  return Entry;
}

void AnswerEntry(TFavouriteEntry& Entry, TargetState Target) {
  // Only an entry still waiting changes, and only once its lookup has answered. An answered entry
  // is left alone.
  if (Entry.Kind != FavouriteKind::Unanswered || Target == TargetState::Unanswered)
    return;
  const bool IsFolder = Target == TargetState::Folder;
  Entry.Kind = IsFolder                      ? FavouriteKind::Folder
               : Target == TargetState::File ? FavouriteKind::File
                                             : FavouriteKind::Missing;
  // Only an unlabelled folder gets the "Folder " prefix. A missing target is grayed rather than
  // disabled, and the finder treats both as not choosable.
  if (IsFolder && Entry.Line.FieldCount != 2)
    Entry.Caption = u"Folder " + Entry.Caption;
  Entry.Flags = Entry.Kind == FavouriteKind::Missing ? platform::MenuGrayed : platform::MenuString;
}

TFavouriteEntry CheckedFavouriteEntry(std::u16string_view TrimmedText,
                                      LookupClock::time_point Deadline) {
  TFavouriteEntry Entry = FavouriteEntry(TrimmedText);
  if (Entry.Kind == FavouriteKind::Unanswered)
    AnswerEntry(Entry, LookUpTargets({Entry.Line.ExpandedPath}, Deadline).front());
  return Entry;
}

int32_t IndentLevel(std::u16string_view Line) {
  return CountLeadingChars(Line, Tab);
}

int32_t NextIndentLevel(const TCommonStringRecordList& Lines, int32_t Index) {
  if (Index < 0 || Index > Lines.Count() - 2)
    return -1;
  return IndentLevel(Lines.GetItem(Index + 1));
}

TFavouritesMenuBuilder::~TFavouritesMenuBuilder() = default;

void TFavouritesMenuBuilder::NewLevelMenu(int32_t Level) {
  const auto Slot = static_cast<size_t>(Level);
  if (FLevelMenus.size() < Slot + 1)
    FLevelMenus.resize(Slot + 1);
  // The new popup is created before the old one is moved aside, so a failed creation leaves the
  // slot as it was.
  UniqueMenu Fresh = ValueOrThrow(platform::CreatePopup(), u"Error:CreatePopupMenu");
  // A popup that was never attached stays alive until the command ends, like every other.
  if (FLevelMenus[Slot])
    FReplaced.push_back(std::move(FLevelMenus[Slot]));
  FLevelMenus[Slot] = std::move(Fresh);
}

void TFavouritesMenuBuilder::AddFavouriteItem(int32_t Level, int32_t Index, std::u16string_view) {
  const auto Line = static_cast<size_t>(Index);
  TFavouriteEntry& Entry = FEntries.Entries.at(Line);
  // Without lookups or a ticket, the entry keeps what FavouriteEntry made of it.
  if (FLookups && Line < FEntries.Tickets.size() && FEntries.Tickets[Line])
    AnswerEntry(Entry, FLookups->Answer(*FEntries.Tickets[Line]));
  const MenuHandle Menu = FLevelMenus[static_cast<size_t>(Level)].get();
  if (Entry.Kind == FavouriteKind::Separator)
    (void)platform::AppendMenuEntry(Menu, platform::MenuSeparator, 0, {});
  else
    (void)platform::AppendMenuEntry(Menu, Entry.Flags, static_cast<uintptr_t>(Index) + 1,
                                    Entry.Caption);
}

void TFavouritesMenuBuilder::AttachSubmenu(int32_t Level, std::u16string_view HeaderText) {
  UniqueMenu& Child = FLevelMenus[static_cast<size_t>(Level) + 1];
  // A level with no child popup attaches nothing. The submenu is captioned with only the file-name
  // part of HeaderText.
  if (!Child)
    return;
  // Once attached, the parent owns the child; a refused attach leaves it ours to release.
  if (platform::Succeeded(platform::AppendSubmenu(FLevelMenus[static_cast<size_t>(Level)].get(),
                                                  platform::MenuString, Child.get(),
                                                  ExtractFileName(HeaderText))))
    (void)Child.release();
}

void TFavouritesMenuBuilder::PushCaption(int32_t Level, std::u16string_view Text) {
  if (static_cast<int32_t>(FPendingCaptions.size()) - 1 <= Level)
    FPendingCaptions.push_back(std::make_unique<TCommonStringRecordList>());
  FPendingCaptions.at(static_cast<size_t>(Level))->Add(Text);
}

// Each level's captions come back in reverse order of pushing. An unknown level or an empty stack
// gives an empty string.
std::u16string TFavouritesMenuBuilder::PopCaption(int32_t Level) {
  if (Level < 0 || Level >= static_cast<int32_t>(FPendingCaptions.size()))
    return {};
  TCommonStringRecordList& Stack = *FPendingCaptions[static_cast<size_t>(Level)];
  if (Stack.Count() == 0)
    return {};
  std::u16string Text = Stack.GetItem(Stack.Count() - 1);
  Stack.Delete(Stack.Count() - 1);
  return Text;
}

TFavouritesMenu TFavouritesMenuBuilder::Finish() {
  // AttachSubmenu released the attached children, so what remains beside the root are popups that
  // were never attached. TFavouritesMenu keeps these alive with the root.
  UniqueMenu Root = std::move(FLevelMenus.at(0));
  std::vector<UniqueMenu> Unattached = std::move(FReplaced);
  for (UniqueMenu& Menu : FLevelMenus)
    if (Menu)
      Unattached.push_back(std::move(Menu));
  return TFavouritesMenu(std::move(Root), std::move(Unattached));
}

namespace {

// Has the builder's shape so WalkFavourites can drive it, but only AddFavouriteItem does any work.
// It asks a lookup for an unanswered entry when MayAsk is empty or allows it.
struct TEntryCollector {
  TTargetLookups& Lookups;
  const std::function<bool(const TFavouriteEntry&)>& MayAsk;
  TFavouriteEntries Collected;
  void NewLevelMenu(int32_t) {}
  void AddFavouriteItem(int32_t, int32_t Index, std::u16string_view TrimmedText) {
    const auto Line = static_cast<size_t>(Index);
    TFavouriteEntry& Entry = Collected.Entries[Line] = FavouriteEntry(TrimmedText);
    if (Entry.Kind == FavouriteKind::Unanswered && (!MayAsk || MayAsk(Entry)))
      Collected.Tickets[Line] = Lookups.Ask(Entry.Line.ExpandedPath);
  }
  void PushCaption(int32_t, std::u16string_view) {}
  std::u16string PopCaption(int32_t) { return {}; }
  void AttachSubmenu(int32_t, std::u16string_view) {}
};

} // namespace

TFavouriteEntries
CollectFavouriteEntries(const TCommonStringRecordList& Lines, TTargetLookups& Lookups,
                        const std::function<bool(const TFavouriteEntry&)>& MayAsk) {
  const auto Count = static_cast<size_t>(Lines.Count());
  // Both vectors have one slot per line, so Index addresses them directly. A line the walk skips
  // keeps a default entry and no ticket.
  TEntryCollector Collector{
      Lookups,
      MayAsk,
      {std::vector<TFavouriteEntry>(Count), std::vector<std::optional<size_t>>(Count)}};
  WalkFavourites(Lines, Collector);
  return std::move(Collector.Collected);
}

TFavouritesMenu BuildFavouritesMenu(const TCommonStringRecordList& Lines, TTargetLookups& Lookups) {
  // The first walk makes every entry and asks every lookup. The second builds the menus and takes
  // each answer as its item is appended.
  TFavouritesMenuBuilder Builder(CollectFavouriteEntries(Lines, Lookups), &Lookups);
  WalkFavourites(Lines, Builder);
  return Builder.Finish();
}

} // namespace marigold::plugin
