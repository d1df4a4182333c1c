/*
 * Textual Windows path rules: validity reported as the first broken rule, drive and UNC prefix
 * tests, depth, parent and relative resolution, file-name parts, environment-variable expansion
 * and case-folded keys. Splitting on backslashes through TStringSplitter underlies most of them:
 * empty components are kept for validation and dropped for depth and parent. BrokenPathRule
 * decides IsValidPath, which the drive, UNC and absolute checks build on. PathDepth, ParentPath
 * and ResolveRelativePath start from the absolute check and give -1 or an empty string for
 * anything it refuses.
 */
#include "lib/FileNameUnit.h"

#include "base/LongPath.h"
#include "base/Unicode.h"

#include "text/ConstUnit.h"
#include "text/StringUnit.h"

#include <vector>

namespace marigold {

namespace {

using Components = std::vector<std::u16string>;

// The components of S between backslashes, by the splitter with the given flags.
Components SplitPath(std::u16string_view S, TSplitFlags Flags) {
  TStringSplitter Splitter(std::u16string(S), {u"\\"}, Flags);
  Components Words;
  Words.reserve(static_cast<size_t>(Splitter.Count()));
  for (int32_t I = 0; I < Splitter.Count(); ++I)
    Words.push_back(Splitter.GetWord(I));
  return Words;
}

// Keeping empty words lets BrokenPathRule see a leading or doubled backslash: '\\srv\x' splits
// into '', '', 'srv', 'x'.
Components SplitKeepEmpty(std::u16string_view S) {
  return SplitPath(S, TSplitFlags{sfKeepEmpty});
}

bool IsDots(std::u16string_view Component) {
  return Component == u"." || Component == u"..";
}

bool IsAsciiLetter(char16_t C) {
  return AsciiLetters.find(C) != std::u16string_view::npos;
}

bool IsAbsolutePath(std::u16string_view S) {
  return IsValidDrivePath(S) || IsValidUNCPath(S);
}

} // namespace

bool StartsWithUNCPrefix(std::u16string_view S) {
  return S.size() > 2 && S[0] == u'\\' && S[1] == u'\\' && S[2] != u'\\';
}

bool StartsWithDrivePrefix(std::u16string_view S) {
  return S.size() >= 2 && S[1] == u':' && IsAsciiLetter(S[0]) && (S.size() == 2 || S[2] == u'\\');
}

PathRule BrokenPathRule(std::u16string_view S) {
  // Characters are checked on the whole string before any splitting, so InvalidCharacter wins over
  // every other rule.
  if (S.find_first_of(InvalidPathChars) != std::u16string_view::npos)
    return PathRule::InvalidCharacter;
  // Dropping a trailing backslash first means a single final '\' adds no empty component.
  const Components W = SplitKeepEmpty(RemoveTrailingBackslash(S));
  if (W.size() == 1 && W[0].empty())
    return PathRule::Empty;

  size_t BodyStart = 0;
  // Two leading empty words are a UNC prefix and the body starts after them. '\\' alone needs its
  // own test because the trim leaves '\', which also splits into two empty words.
  if (W.size() >= 2 && W[0].empty()) {
    if (!W[1].empty() || S == u"\\\\")
      return PathRule::SingleLeadingBackslash;
    BodyStart = 2;
  }
  for (size_t I = BodyStart; I < W.size(); ++I)
    if (W[I].empty())
      return PathRule::EmptyComponent;

  // The empty leading words of a UNC path count as named components here, so a '.' or '..'
  // anywhere in a UNC path gives DotsInside.
  bool SeenOther = false;
  for (const std::u16string& Component : W) {
    if (IsDots(Component)) {
      if (SeenOther)
        return PathRule::DotsInside;
      continue;
    }
    if (!Component.empty() && Component[0] == u'.')
      return PathRule::LeadingDot;
    // A drive name is a letter and ':' followed by anything, so 'C:x' passes as the first
    // component while 'x\C:' fails because SeenOther is already set.
    if (Component.find(u':') != std::u16string::npos) {
      // Only the first named component may carry a colon, and only as a drive name.
      const bool DriveName =
          Component.size() >= 2 && Component[1] == u':' && IsAsciiLetter(Component[0]);
      if (SeenOther || !DriveName)
        return PathRule::MisplacedColon;
    }
    SeenOther = true;
  }
  return PathRule::None;
}

bool IsValidPath(std::u16string_view S) {
  return BrokenPathRule(S) == PathRule::None;
}

std::u16string PathFromFinalName(std::u16string_view FinalName) {
  std::u16string Short = WithoutLongPrefix(FinalName);
  // The shortened form is kept only when the name carried the UNC long prefix or what remains
  // starts like a drive; otherwise FinalName comes back untouched.
  if (FinalName.starts_with(LongUncPrefix) || StartsWithDrivePrefix(Short))
    return Short;
  return std::u16string(FinalName);
}

TExpandedPath ExpandEnvironmentNames(std::u16string_view Path, const EnvironmentLookup& Value) {
  TExpandedPath Out;
  // False once the text would pass the limit: a few names with long values would otherwise
  // build hundreds of millions of units.
  const auto Append = [&Out](std::u16string_view Text) {
    if (Out.Path.size() + Text.size() > MostPathUnits)
      Out.TooLong = true;
    else
      Out.Path.append(Text);
    return !Out.TooLong;
  };
  size_t At = 0;
  bool Reopened = false; // At is the closing "%" of an unset name: it may only open a name
  while (At < Path.size()) {
    const size_t Open = Path.find(u'%', At);
    // The '%%' test is skipped right after an unset name, so its closing '%' can open the next
    // name. For '%NO%%B%' with only B set, the result is '%NO%' followed by B's value.
    if (!Reopened && Open != Path.npos && Open + 1 < Path.size() && Path[Open + 1] == u'%') {
      // "%%" is one "%" of the name itself, never part of a variable's name.
      Out.Path.append(Path.substr(At, Open + 1 - At));
      At = Open + 2;
      continue;
    }
    Reopened = false;
    const size_t Close = Open == Path.npos ? Path.npos : Path.find(u'%', Open + 1);
    // Without a closing '%', the rest is appended as written, including any lone '%', and the loop
    // ends.
    if (Close == Path.npos) {
      Append(Path.substr(At));
      break;
    }
    if (!Append(Path.substr(At, Open - At)))
      break;
    const std::u16string_view Name = Path.substr(Open + 1, Close - Open - 1);
    // An empty name is never looked up and never recorded as unset; it only arises when a reopened
    // '%' is directly followed by another.
    const std::u16string Found = Name.empty() ? std::u16string() : Value(Name);
    if (Found.empty()) {
      // Left as written; its closing "%" is looked at again as a possible opening one.
      if (!Append(Path.substr(Open, Close - Open)))
        break;
      if (!Name.empty())
        Out.UnsetNames.emplace_back(Name);
      // At stays on the closing '%' rather than moving past it; together with Reopened, this lets
      // that '%' open the next name.
      At = Close;
      Reopened = true;
    } else {
      if (!Append(Found))
        break;
      At = Close + 1;
      // Only one following backslash is skipped, so with a value ending in '\' a second '\' after
      // the name stays.
      if (Found.back() == u'\\' && At < Path.size() && Path[At] == u'\\')
        ++At;
    }
  }
  return Out;
}

std::u16string EscapePercentSigns(std::u16string_view Path) {
  return DoubledEvery(Path, u'%');
}

std::u16string NativeEnvironmentValue(std::u16string_view Name, const EnvironmentLookup& Value) {
  static constexpr std::u16string_view Twins[][2] = {
      {u"PROGRAMFILES", u"ProgramW6432"},
      {u"COMMONPROGRAMFILES", u"CommonProgramW6432"},
  };
  // Only the comparison uses the upper-cased name; the lookups get Native, or Name as written. An
  // empty twin value falls through just like an unset one.
  const std::u16string Folded = AsciiUppercase(Name);
  for (const auto& [Own, Native] : Twins)
    if (Folded == Own)
      if (std::u16string Found = Value(Native); !Found.empty())
        return Found;
  return Value(Name);
}

std::u16string CaseFoldedPath(std::u16string_view Path) {
  return AsciiUppercase(Path);
}

uint64_t CaseFoldedPathHash(std::u16string_view Path) {
  uint64_t Hash = 14695981039346656037u;
  for (const char16_t Unit : CaseFoldedPath(Path)) {
    // Each unit feeds its low byte and then its high byte, so the hash is FNV-1a over the UTF-16LE
    // bytes of the folded path. An empty path returns the starting value unchanged.
    for (const auto Byte : {Unit & 0xFF, Unit >> 8}) {
      Hash ^= static_cast<uint64_t>(Byte);
      Hash *= 1099511628211u;
    }
  }
  return Hash;
}

bool IsValidUNCPath(std::u16string_view S) {
  return StartsWithUNCPrefix(S) && IsValidPath(S);
}

bool IsValidDrivePath(std::u16string_view S) {
  return StartsWithDrivePrefix(S) && IsValidPath(S);
}

bool IsValidRelativePath(std::u16string_view S) {
  return IsValidPath(S) && !StartsWithUNCPrefix(S) && !StartsWithDrivePrefix(S);
}

int32_t PathDepth(std::u16string_view S) {
  if (!IsAbsolutePath(S))
    return -1;
  // The first non-empty component is the drive or server, hence the minus one.
  return static_cast<int32_t>(SplitPath(S, PathSplitFlags).size()) - 1;
}

std::u16string ParentPath(std::u16string_view S, int32_t Levels) {
  if (Levels < 0)
    return {};
  if (Levels == 0)
    return std::u16string(S);
  const int32_t Depth = PathDepth(S);
  if (Depth == -1 || Levels > Depth)
    return {};
  const Components W = SplitPath(S, PathSplitFlags);
  // SplitPath drops the two empty words of a UNC prefix, so '\\' is put back in front of the kept
  // components.
  std::u16string Result = IsValidUNCPath(S) ? u"\\\\" : u"";
  // Components 0 to Depth − Levels are kept, each followed by '\'. For 'C:\a\b' with Levels 1,
  // Depth is 2, which gives 'C:\a\'.
  for (int32_t I = 0; I <= Depth - Levels; ++I)
    Result += W[static_cast<size_t>(I)] + u'\\';
  return Result;
}

std::u16string ResolveRelativePath(std::u16string_view Base, std::u16string_view Relative) {
  if (!IsAbsolutePath(Base) || !IsValidPath(Relative))
    return {};
  std::u16string B = RemoveTrailingBackslash(Base);
  const bool KeepTrailingBackslash = HasSuffix(Relative, u"\\", /*IgnoreCase=*/false);
  const Components W = SplitKeepEmpty(RemoveTrailingBackslash(Relative));

  size_t First = 0;
  // Only leading '.' and '..' are consumed, since IsValidPath allows dots nowhere else; each '..'
  // moves B one folder up.
  for (; First < W.size() && IsDots(W[First]); ++First) {
    if (W[First] == u"..") {
      // Walking above the root empties B: 'C:' has depth 0, so ParentPath refuses one level. A
      // further '..' returns at once; otherwise the final absolute check refuses the relative
      // remainder.
      if (B.empty())
        return {};
      B = ParentPath(B, 1);
    }
  }

  std::u16string Result = B.empty() ? std::u16string() : AddTrailingBackslash(B);
  for (size_t I = First; I < W.size(); ++I)
    Result += W[I] + u'\\';
  // The trailing backslash follows Relative's: 'x' from 'C:\a' gives 'C:\a\x', and 'x\' gives
  // 'C:\a\x\'.
  Result = KeepTrailingBackslash ? AddTrailingBackslash(Result) : RemoveTrailingBackslash(Result);
  return IsAbsolutePath(Result) ? Result : std::u16string();
}

size_t FileNameStart(std::u16string_view S) {
  const size_t Cut = S.find_last_of(u"\\:");
  return Cut == std::u16string_view::npos ? 0 : Cut + 1;
}

std::u16string ExtractFilePath(std::u16string_view S) {
  return std::u16string(S.substr(0, FileNameStart(S)));
}

std::u16string ExtractFileName(std::u16string_view S) {
  return std::u16string(S.substr(FileNameStart(S)));
}

std::u16string ExtractFileExt(std::u16string_view S) {
  const std::u16string Name = ExtractFileName(S);
  // Only the name part is searched, so a dot in a folder name never yields an extension.
  const size_t Dot = Name.rfind(u'.');
  return Dot == std::u16string::npos ? std::u16string() : Name.substr(Dot);
}

} // namespace marigold
