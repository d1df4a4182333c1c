/*
 * Turns a settings file's bytes into UTF-16 text and back. DetectTextEncoding checks for a byte
 * order mark first, then for bytes that are strict UTF-8 with at least one high byte; otherwise it
 * falls back to ANSI or, where the ANSI code page is UTF-8, to the user locale's code page.
 * DecodeText strips the mark and decodes. EncodeTextExactly encodes, and for the two code-page
 * encodings it decodes the result again, returning bytes only when that round trip is lossless.
 * NextUtf8 serves both detection and decoding, so the two agree on what counts as valid UTF-8.
 */
#include "lib/TextEncoding.h"

#include "base/TextFormat.h"
#include "base/Unicode.h"
#include "lib/FileUnit.h"
#include "platform/Ansi.h"
#include "platform/Locale.h"
#include "text/SystemError.h"

#include <algorithm>

namespace marigold {

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeMark = "\xFF\xFE";
constexpr std::string_view Utf16BeMark = "\xFE\xFF";

uint8_t Byte(std::string_view Data, size_t I) {
  return static_cast<uint8_t>(Data[I]);
}

// The code point of the strict UTF-8 sequence at Data[I] (no overlongs, no surrogates, at most
// U+10FFFF) and its length; length 0 when the bytes there are not one.
TCodePoint NextUtf8(std::string_view Data, size_t I) {
  const uint8_t Lead = Byte(Data, I);
  if (Lead < 0x80)
    return {Lead, 1};
  size_t Length = 0;
  char32_t Code = 0, Least = 0;
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Length = 2, Code = Lead & 0x1F, Least = 0x80;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3, Code = Lead & 0x0F, Least = 0x800;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4, Code = Lead & 0x07, Least = 0x10000;
  } else {
    return {};
  }
  // A sequence cut off by the end of Data is invalid; the reader never goes past the end.
  if (I + Length > Data.size())
    return {};
  for (size_t K = 1; K < Length; ++K) {
    const uint8_t Next = Byte(Data, I + K);
    if ((Next & 0xC0) != 0x80)
      return {};
    Code = (Code << 6) | (Next & 0x3F);
  }
  // Least catches overlong forms that the lead ranges let through: E0 80 80 decodes to 0, below
  // 0x800, and is refused. F4 90 80 80 decodes to 0x110000, over the cap, and is refused too.
  if (Code < Least || Code > 0x10FFFF || IsSurrogate(Code))
    return {};
  return {Code, Length};
}

// Returns false for pure ASCII as well as for invalid bytes, so detection never calls an
// ASCII-only file UTF-8.
bool IsValidUtf8WithHighBytes(std::string_view Data) {
  bool High = false;
  for (size_t I = 0; I < Data.size();) {
    const TCodePoint D = NextUtf8(Data, I);
    if (D.Length == 0)
      return false;
    High |= D.Length > 1;
    I += D.Length;
  }
  return High;
}

// Each byte that starts no valid sequence becomes one U+FFFD, and decoding resumes at the next
// byte. For example, E3 83 41 reads as two U+FFFD followed by A.
std::u16string DecodeUtf8(std::string_view Data) {
  std::u16string Out;
  // A sequence of n bytes never yields more than n UTF-16 units, so Data.size() is always enough.
  Out.reserve(Data.size());
  for (size_t I = 0; I < Data.size();) {
    const TCodePoint D = NextUtf8(Data, I);
    if (D.Length == 0) {
      Out += ReplacementCharacter;
      ++I;
    } else {
      AppendUtf16(Out, D.Code);
      I += D.Length;
    }
  }
  return Out;
}

constexpr uint32_t Utf8CodePage = 65001;

bool HasHighByte(std::string_view Data) {
  return std::any_of(Data.begin(), Data.end(), [](char C) { return (C & 0x80) != 0; });
}

// The code page a file that is not UTF-8 was written in where the ANSI code page is UTF-8; 0
// where the user's locale names none of its own.
uint32_t LocaleCodePage() {
  const uint32_t CodePage = platform::UserAnsiCodePage();
  // Returning 0 makes DetectTextEncoding fall back to plain Ansi when the locale itself uses
  // UTF-8.
  return CodePage == Utf8CodePage ? 0 : CodePage;
}

bool IsUtf16(TextEncoding Encoding) {
  return Encoding == TextEncoding::Utf16Le || Encoding == TextEncoding::Utf16Be;
}

// The UTF-16 unit of the two bytes at Data[I].
char16_t UnitAt(std::string_view Data, size_t I, bool BigEndian) {
  const uint8_t First = Byte(Data, I), Second = Byte(Data, I + 1);
  // The bytes 41 00 give U+0041 read little-endian and U+4100 read big-endian.
  return static_cast<char16_t>(BigEndian ? (First << 8) | Second : (Second << 8) | First);
}

std::u16string DecodeUtf16(std::string_view Data, bool BigEndian) {
  std::u16string Out;
  Out.reserve(Data.size() / Utf16UnitBytes + 1);
  // The test I + 1 < size stops before a trailing odd byte. Units are copied as they are,
  // surrogates included.
  for (size_t I = 0; I + 1 < Data.size(); I += Utf16UnitBytes)
    Out += UnitAt(Data, I, BigEndian);
  if (Data.size() % Utf16UnitBytes != 0)
    Out += ReplacementCharacter; // half a unit at the end
  return Out;
}

std::string EncodeUtf16(std::u16string_view Text, bool BigEndian) {
  std::string Out;
  Out.reserve(Text.size() * Utf16UnitBytes);
  for (const char16_t Unit : Text) {
    // Each unit is written as it is. EncodeTextExactly refuses lone surrogates before it calls
    // this.
    const char High = static_cast<char>(Unit >> 8), Low = static_cast<char>(Unit & 0xFF);
    Out += BigEndian ? High : Low;
    Out += BigEndian ? Low : High;
  }
  return Out;
}

} // namespace

TextEncoding DetectTextEncoding(std::string_view Data) {
  // A mark wins over content: a file that starts with FF FE is UTF-16 LE whatever follows.
  if (Data.starts_with(Utf8Mark))
    return TextEncoding::Utf8Bom;
  if (Data.starts_with(Utf16LeMark))
    return TextEncoding::Utf16Le;
  if (Data.starts_with(Utf16BeMark))
    return TextEncoding::Utf16Be;
  if (IsValidUtf8WithHighBytes(Data))
    return TextEncoding::Utf8;
  // Read as UTF-8, such a file would turn into U+FFFD, and a registration would add a UTF-8 line
  // to it.
  if (HasHighByte(Data) && platform::AnsiCodePage() == Utf8CodePage && LocaleCodePage() != 0)
    return TextEncoding::LocaleAnsi;
  // Also reached for an empty file, a pure ASCII file, and high bytes when the locale names no
  // code page of its own.
  return TextEncoding::Ansi;
}

std::string_view ByteOrderMark(TextEncoding Encoding) {
  switch (Encoding) {
  case TextEncoding::Utf8Bom:
    return Utf8Mark;
  case TextEncoding::Utf16Le:
    return Utf16LeMark;
  case TextEncoding::Utf16Be:
    return Utf16BeMark;
  case TextEncoding::Ansi:
  case TextEncoding::Utf8:
  case TextEncoding::LocaleAnsi:
    break;
  }
  return {};
}

std::u16string EncodingName(TextEncoding Encoding) {
  switch (Encoding) {
  case TextEncoding::Utf8:
    return u"UTF-8";
  case TextEncoding::Utf8Bom:
    return u"UTF-8 (BOM)";
  case TextEncoding::Utf16Le:
    return u"UTF-16 LE";
  case TextEncoding::Utf16Be:
    return u"UTF-16 BE";
  case TextEncoding::LocaleAnsi:
    return u"CP" + Decimal(LocaleCodePage());
  case TextEncoding::Ansi:
    break;
  }
  return u"ANSI";
}

std::u16string DecodeText(std::string_view Data, TextEncoding Encoding) {
  // Data is expected to start with the mark that chose Encoding, and those bytes are dropped
  // unchecked. The min keeps a Data shorter than the mark in range.
  Data.remove_prefix(std::min(Data.size(), ByteOrderMark(Encoding).size()));
  switch (Encoding) {
  case TextEncoding::Utf8:
  case TextEncoding::Utf8Bom:
    return DecodeUtf8(Data);
  case TextEncoding::Utf16Le:
    return DecodeUtf16(Data, /*BigEndian=*/false);
  case TextEncoding::Utf16Be:
    return DecodeUtf16(Data, /*BigEndian=*/true);
  case TextEncoding::LocaleAnsi:
    // A failed conversion is thrown through ValueOrThrow with DecodeFailure instead of returning
    // substitute text.
    return ValueOrThrow(platform::CodePageToText(Data, LocaleCodePage()), DecodeFailure);
  case TextEncoding::Ansi:
    break;
  }
  return DecodeAnsiText(Data);
}

std::string_view TrimBlankUnits(std::string_view Body, TextEncoding Encoding, bool Front) {
  // UTF-16 trims whole two-byte units so that a trim never splits a unit; the 8-bit encodings trim
  // single bytes.
  const size_t Unit = IsUtf16(Encoding) ? Utf16UnitBytes : 1;
  // From the back, a dangling odd byte is cut first. Example: UTF-16 LE 41 00 20 00 0A is cut to
  // 41 00 20 00, then the space unit goes, leaving 41 00.
  if (!Front)
    Body.remove_suffix(Body.size() % Unit);
  while (Body.size() >= Unit) {
    const size_t At = Front ? 0 : Body.size() - Unit;
    const char16_t Value =
        Unit == 1 ? Byte(Body, At) : UnitAt(Body, At, Encoding == TextEncoding::Utf16Be);
    // 33 is the first code above the space, so spaces, tabs, line breaks and other control codes
    // are all trimmed.
    if (Value >= 33)
      break;
    Front ? Body.remove_prefix(Unit) : Body.remove_suffix(Unit);
  }
  return Body;
}

std::optional<std::string> EncodeTextExactly(std::u16string_view Text, TextEncoding Encoding) {
  // ANSI text skips this check and is tested only by the round trip below.
  if (Encoding != TextEncoding::Ansi && HasLoneSurrogate(Text))
    return std::nullopt;
  switch (Encoding) {
  case TextEncoding::Utf8:
  case TextEncoding::Utf8Bom:
    // The Unicode encodings hold every character that has no lone surrogate, so no round trip is
    // needed for them.
    return ToUtf8(Text);
  case TextEncoding::Utf16Le:
    return EncodeUtf16(Text, /*BigEndian=*/false);
  case TextEncoding::Utf16Be:
    return EncodeUtf16(Text, /*BigEndian=*/true);
  case TextEncoding::Ansi:
  case TextEncoding::LocaleAnsi:
    break;
  }
  // The code page holds a character exactly when it reads back as itself: a best-fit look-alike
  // or the default character does not.
  std::string Bytes =
      Encoding == TextEncoding::Ansi
          ? EncodeAnsiText(Text)
          : ValueOrThrow(platform::TextToCodePage(Text, LocaleCodePage()), EncodeFailure);
  if (DecodeText(Bytes, Encoding) != Text)
    return std::nullopt;
  return Bytes;
}

} // namespace marigold
