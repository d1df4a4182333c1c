/*
 * Tests the error helpers: assertion messages built in a fixed format and thrown as
 * EAssertionFailed, UTF-16 to UTF-8 conversion with unpaired surrogates, how Windows and errno
 * codes are classified by the platform predicates, and a Result that refuses to be read past its
 * error. Each test stands alone. The classification test builds one table of rows and checks every
 * predicate against each row's bit set, so a code's whole meaning is stated in one place.
 */
#include "base/Errors.h"
#include "base/Unicode.h"
#include "platform/Error.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <initializer_list>
#include <string>
#include <vector>

using namespace marigold;

// The source name goes in parentheses, then a comma, the line number and 行, with no other
// separators.
TEST(Errors, AssertionMessageFollowsTheFixedFormat) {
  EXPECT_EQ(FormatAssertion(u"Listエラー", u"TemplateList\\ListClone", 127),
            u"Listエラー (TemplateList\\ListClone, 127 行)");
  // AssertionFailure must throw; if it returns, FAIL reports it. The narrow what() must carry the
  // same text as the UTF-16 Message().
  try {
    AssertionFailure(u"Error SplitFlagsToDelimitStyle", u"StringSplitterUnit\\StringSplitterUnit",
                     128);
    FAIL() << "no exception";
  } catch (const EAssertionFailed& E) {
    EXPECT_EQ(E.Message(),
              u"Error SplitFlagsToDelimitStyle (StringSplitterUnit\\StringSplitterUnit, 128 行)");
    EXPECT_STREQ(E.what(), "Error SplitFlagsToDelimitStyle "
                           "(StringSplitterUnit\\StringSplitterUnit, 128 行)");
  }
}

TEST(Errors, Utf8ConversionHandlesSurrogates) {
  EXPECT_EQ(ToUtf8(u"a\u00e9\u3042"), "a\xc3\xa9\xe3\x81\x82");
  EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xf0\x9f\x98\x80");
  // A lone high surrogate becomes one replacement character rather than being dropped.
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
  // A low surrogate before a high one and a high one at the end each give their own replacement,
  // and the x between them is kept.
  EXPECT_EQ(ToUtf8(u"\xDC00\xD800x\xD800"),
            "\xef\xbf\xbd\xef\xbf\xbdx\xef\xbf\xbd"); // reversed, cut
}

// What each error says to the rules, one row a code: the Windows numbers mean the same whether
// the system answers them or the stand-in does, and the stand-in's errno values mean what the
// Windows numbers they stand for mean.
TEST(Errors, EveryCodeMeansTheSameToTheRules) {
  namespace W = platform::WindowsError;
  using platform::ReplaceFailure;
  // One bit per predicate, so a row's Says names every predicate that must hold. For example,
  // AccessDenied with Busy | Denied (12) expects IsBusy and IsAccessDenied to be true and the
  // other four to be false.
  enum : unsigned {
    NotFound = 1,
    Absent = 2,
    Busy = 4,
    Denied = 8,
    Sharing = 16,
    Unreachable = 32
  };
  // Replace defaults to NothingMoved, so only the rows for the replace failures need to name it.
  struct Row {
    std::error_code Code;
    unsigned Says;
    ReplaceFailure Replace = ReplaceFailure::NothingMoved;
  };
  // Windows numbers go through WindowsErrorCode so that each row is tested in the category the
  // product itself uses.
  const auto Windows = [](int Number) { return platform::WindowsErrorCode(Number); };
  std::vector<Row> Rows = {
      {Windows(W::FileNotFound), NotFound | Absent},
      {Windows(W::PathNotFound), NotFound | Absent},
      {Windows(W::InvalidDrive), Absent},
      {Windows(W::NotReady), Absent},
      {Windows(W::BadNetName), Absent},
      {Windows(W::InvalidName), Absent},
      {Windows(W::BadPathName), Absent},
      {Windows(W::Directory), Absent},
      {Windows(W::AccessDenied), Busy | Denied},
      {Windows(W::SharingViolation), Busy | Sharing},
      {Windows(W::LockViolation), Busy | Sharing},
      {Windows(W::UserMappedFile), Busy | Sharing},
      {Windows(W::UnableToRemoveReplaced), Busy | Sharing},
      {Windows(W::InvalidFunction), 0, ReplaceFailure::Unsupported},
      {Windows(W::NotSupported), 0, ReplaceFailure::Unsupported},
      {Windows(W::InvalidParameter), 0, ReplaceFailure::Unsupported},
      {Windows(W::UnableToMoveReplacement), 0, ReplaceFailure::ReplacementLeft},
      {Windows(W::UnableToMoveReplacement2), 0, ReplaceFailure::ReplacementLeft},
      {Windows(W::BadNetPath), Unreachable},
      {Windows(W::BadDevType), Unreachable},
      {Windows(W::RemNotList), Unreachable},
      {Windows(W::UnexpNetErr), Unreachable},
      {Windows(W::NetNameDeleted), Unreachable},
      {Windows(W::SemTimeout), Unreachable},
      {Windows(W::NoNetOrBadPath), Unreachable},
      {Windows(W::NoNetwork), Unreachable},
      {Windows(W::NetworkUnreachable), Unreachable},
      {Windows(W::HostUnreachable), Unreachable},
      {Windows(W::ConnectionAborted), Unreachable},
      {Windows(W::LogonFailure), 0},
      {Windows(W::DiskFull), 0},
      {Windows(W::FileExists), 0},
  };
#ifndef _WIN32
  // Off Windows, errno values in the system category are added. Each must classify as the Windows
  // number it stands for, as the rows pair them.
  const auto Errno = [](int Code) { return std::error_code(Code, std::system_category()); };
  for (const Row& R : std::initializer_list<Row>{
           {Errno(ENOENT), NotFound | Absent},
           {Errno(ENOTDIR), NotFound | Absent},
           {Errno(ENAMETOOLONG), Absent},
           {Errno(EILSEQ), Absent},
           {Errno(EACCES), Busy | Denied},
           {Errno(EPERM), Busy | Denied},
           {Errno(EBUSY), Busy | Sharing},
           {Errno(ENOTSUP), 0, ReplaceFailure::Unsupported},
           {Errno(EINVAL), 0}, // the stand-in's refused name: never "unsupported"
           {Errno(EIO), 0},
           {Errno(EEXIST), 0},
       })
    Rows.push_back(R);
#endif
  for (const Row& R : Rows) {
    // Names the category and value, so that a failing expectation points at its row.
    SCOPED_TRACE(R.Code.category().name() + std::string(" ") + std::to_string(R.Code.value()));
    EXPECT_EQ(platform::IsNotFound(R.Code), (R.Says & NotFound) != 0);
    EXPECT_EQ(platform::IsAbsent(R.Code), (R.Says & Absent) != 0);
    EXPECT_EQ(platform::IsBusy(R.Code), (R.Says & Busy) != 0);
    EXPECT_EQ(platform::IsAccessDenied(R.Code), (R.Says & Denied) != 0);
    EXPECT_EQ(platform::IsSharingViolation(R.Code), (R.Says & Sharing) != 0);
    // Unreachable has no predicate of its own and is checked through KindOf.
    EXPECT_EQ(platform::KindOf(R.Code) == platform::ErrorKind::Unreachable,
              (R.Says & Unreachable) != 0);
    EXPECT_EQ(platform::ReplaceFailureOf(R.Code), R.Replace);
  }
}

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
// A Result is never built without an error or a value, nor read as a value it does not hold.
TEST(Errors, AResultIsNeverReadPastItsError) {
  // An empty error_code is not a valid failure, so building a Result from it must abort. The next
  // two lines check that reading a failed Result through -> or * must abort as well.
  EXPECT_DEATH((void)platform::Result<int>(std::error_code()), "");
  const platform::Result<std::u16string> Failed = platform::AccessDenied();
  EXPECT_DEATH((void)Failed->size(), "");
  EXPECT_DEATH((void)*Failed, "");
}
#endif
