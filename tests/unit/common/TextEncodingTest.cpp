// How a settings file's bytes are read, and which texts each encoding can hold exactly.
#include "lib/TextEncoding.h"
#include "base/Unicode.h"

#include <gtest/gtest.h>

using namespace marigold;
using namespace std::string_view_literals;

namespace {

// One row: the raw bytes of a file, the encoding DetectTextEncoding must report for them, and the
// text DecodeText must give, without any byte order mark. A row whose text holds U+00FF units is
// one whose decoded text the first test does not compare.
struct DetectCase {
  std::string_view Bytes;
  TextEncoding Encoding;
  std::u16string_view Text;
};

// Rows whose bytes contain a NUL are written as string_view literals, so their length counts the
// NULs rather than stopping at the first one.
const DetectCase DetectCases[] = {
    {"", TextEncoding::Ansi, u""},
    {"plain ASCII\r\n", TextEncoding::Ansi, u"plain ASCII\r\n"},
    {"\xEF\xBB\xBF\xE3\x83\xA1\xE3\x83\xA2", TextEncoding::Utf8Bom, u"メモ"},
    {"\xEF\xBB\xBF", TextEncoding::Utf8Bom, u""},
    {"\xE3\x83\xA1\xE3\x83\xA2\tC:\\\xE3\x83\xA1.txt", TextEncoding::Utf8, u"メモ\tC:\\メ.txt"},
    {"\xF0\x9F\x98\x80", TextEncoding::Utf8, u"\U0001F600"},
    {"\xFF\xFE"
     "a\0\xA1\x30"sv,
     TextEncoding::Utf16Le, u"a\u30A1"},
    {"\xFE\xFF"
     "\0a\x30\xA1"sv,
     TextEncoding::Utf16Be, u"a\u30A1"},
    {"\xFF\xFE"
     "a",
     TextEncoding::Utf16Le, u"\uFFFD"}, // half a unit
    // Not strict UTF-8, so ANSI: code page 932, an overlong, an encoded surrogate, a cut tail.
    {"\x83\x81\x83\x82", TextEncoding::Ansi, u"メモ"},
    {"\xC0\xAF", TextEncoding::Ansi, u"\xFF\xFF"},
    {"\xED\xA0\x80", TextEncoding::Ansi, u"\xFF\xFF\xFF"},
    {"ok \xE3\x83", TextEncoding::Ansi, u"\xFF\xFF\xFF\xFF\xFF"},
};

// For each row, detection must match. Decoding is compared on every row except ANSI rows whose
// expected text holds U+00FF.
TEST(TextEncoding, TheFirstBytesDecideAndTheTextReadsWithoutItsMark) {
  for (const auto& Case : DetectCases) {
    const std::string Bytes(Case.Bytes);
    const TextEncoding Encoding = DetectTextEncoding(Bytes);
    EXPECT_EQ(Encoding, Case.Encoding) << Bytes;
    // ANSI reads as DecodeAnsiText does; its exact text is the code page's business.
    if (Case.Encoding != TextEncoding::Ansi || Case.Text.find(u'\xFF') == std::u16string::npos) {
      // The byte string itself is streamed on failure, so a mismatch names the row.
      EXPECT_EQ(DecodeText(Bytes, Encoding), Case.Text) << Bytes;
    }
  }
}

// Round trip: decode, re-encode with EncodeTextExactly, prefix the mark and expect the original
// bytes. ANSI rows are skipped, and so are rows decoding to ReplacementCharacter, whose bytes
// cannot come back (FF FE then 'a' gives U+FFFD). Example: the mark-only UTF-8 row decodes to
// empty text, encodes to "" and gets its mark back.
TEST(TextEncoding, EveryUnicodeEncodingGivesItsBytesBack) {
  for (const auto& Case : DetectCases) {
    const std::string Bytes(Case.Bytes);
    const TextEncoding Encoding = DetectTextEncoding(Bytes);
    if (Encoding == TextEncoding::Ansi ||
        Case.Text.find(ReplacementCharacter) != std::u16string::npos)
      continue;
    const auto Encoded = EncodeTextExactly(DecodeText(Bytes, Encoding), Encoding);
    ASSERT_TRUE(Encoded) << Bytes;
    // UTF-8 rows without a mark compare equal only if ByteOrderMark(Utf8) is empty.
    EXPECT_EQ(std::string(ByteOrderMark(Encoding)) + *Encoded, Bytes);
  }
}

// EncodeTextExactly must return no value rather than substitute. Even the Unicode encodings refuse
// lone surrogates.
TEST(TextEncoding, WhatAnEncodingCannotHoldIsRefusedNotReplaced) {
  const struct {
    std::u16string_view Text;
    TextEncoding Encoding;
    bool Stored;
  } Cases[] = {
      {u"メモ.txt", TextEncoding::Ansi, true},
      {u"C:\\Work\\한국어.txt", TextEncoding::Ansi, false},
      {u"\U0001F600.txt", TextEncoding::Ansi, false},
      {u"caf\u00E9", TextEncoding::Ansi, false}, // best fit would write 'e'
      {u"C:\\Work\\한국어.txt", TextEncoding::Utf8, true},
      {u"\U0001F600.txt", TextEncoding::Utf16Be, true},
      {u"lone \xD800 surrogate", TextEncoding::Utf8Bom, false},
      {u"lone \xDC00 surrogate", TextEncoding::Utf16Le, false},
  };
  // The failure message names the text and the encoding, both as UTF-8.
  for (const auto& Case : Cases)
    EXPECT_EQ(EncodeTextExactly(Case.Text, Case.Encoding).has_value(), Case.Stored)
        << ToUtf8(Case.Text) << " in " << ToUtf8(EncodingName(Case.Encoding));
}

} // namespace
