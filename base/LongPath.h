#pragma once

// The long path rule of Win32 calls: without a prefix a call takes a path of at most 259 units
// (260 with its terminator); with '\\?\' ('\\?\UNC\' for a share) it takes the path as it is.

#include <cstddef>
#include <string>
#include <string_view>

namespace marigold {

// Units of the field a path without the long prefix must fit, its terminator included.
inline constexpr size_t PathField = 260;
inline constexpr std::u16string_view LongPrefix = u"\\\\?\\";
inline constexpr std::u16string_view LongUncPrefix = u"\\\\?\\UNC\\";

// Whether a call takes Path without the long prefix.
constexpr bool FitsPathField(std::u16string_view Path) {
  return Path.size() < PathField;
}

// What a long path names without its prefix: '\\?\UNC\srv\s' gives '\\srv\s', '\\?\C:\a' gives
// 'C:\a' (and '\\?\Volume{...}\' its rest); a path without the prefix stays as it is.
inline std::u16string WithoutLongPrefix(std::u16string_view Path) {
  if (Path.starts_with(LongUncPrefix))
    return u"\\\\" + std::u16string(Path.substr(LongUncPrefix.size()));
  if (Path.starts_with(LongPrefix))
    return std::u16string(Path.substr(LongPrefix.size()));
  return std::u16string(Path);
}

// The prefix that makes the absolute path Short (a share '\\srv\...' or a drive 'C:\...') long.
inline std::u16string LongPrefixOf(std::u16string_view Short) {
  return Short.starts_with(u"\\\\") ? std::u16string(LongUncPrefix) : std::u16string(LongPrefix);
}

// Short with the long prefix: '\\srv\s\a' gives '\\?\UNC\srv\s\a', 'C:\a' gives '\\?\C:\a'.
inline std::u16string WithLongPrefix(std::u16string_view Short) {
  return LongPrefixOf(Short) + std::u16string(Short.substr(Short.starts_with(u"\\\\") ? 2 : 0));
}

} // namespace marigold
