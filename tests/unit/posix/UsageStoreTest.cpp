// The usage store: its records and their compaction as a table, the store on the stand-in's
// disk, and writers racing a compaction.

#include "lib/UsageStore.h"
#include "platform/standin/ShellStandIn.h"

#include "StorageTestSupport.h"

#include <gmock/gmock.h>

#include <thread>

using namespace marigold;
using ::testing::ElementsAreArray;

namespace {

// A fixed instant that every record time and the 180-day cutoff are measured from, so no result
// depends on the real clock.
const UsageTime Now{std::chrono::seconds(1'800'000'000)};

// One use to write: its record carries the time Now minus SecondsAgo.
struct Use {
  UsageKind Kind;
  std::u16string Key;
  int64_t SecondsAgo;
};

// Serializes the uses in list order, so the order given here is the order in the bytes.
std::string Records(std::initializer_list<Use> Uses) {
  std::string Bytes;
  for (const Use& U : Uses)
    Bytes += UsageRecord(U.Kind, U.Key, Now - std::chrono::seconds(U.SecondsAgo));
  return Bytes;
}

// The compared part of an entry: Count is every use counted, Times only the timestamps kept
// (Latest), so after compaction twelve uses of "a" show as 12 and 10.
struct Counted {
  std::u16string Key;
  uint64_t Count;
  size_t Times;
  bool operator==(const Counted&) const = default;
};

// Keeps the order of Log.Entries, which each case expects newest first.
std::vector<Counted> CountsOf(const UsageLog& Log) {
  std::vector<Counted> Out;
  for (const UsageEntry& E : Log.Entries)
    Out.push_back({E.Key, E.Count, E.Latest.size()});
  return Out;
}

constexpr auto O = UsageKind::Opened;
constexpr auto R = UsageKind::Registered;
constexpr int64_t Day = 86400;

TEST(UsageLog, RecordsAndCompaction) {
  const std::string Whole = Records({{O, u"%HOME%\\a.txt", 30}, {R, u"b.txt /l 4", 20}});
  std::string Flipped = Whole;
  // Flipping one bit a quarter of the way in spoils the first record's bytes while the second
  // record stays whole.
  Flipped[Flipped.size() / 4] ^= 1; // inside the first record
  std::string TwelveOfA;
  // Twelve uses of "a", from 100 down to 89 seconds ago, more than compaction keeps times for.
  for (int I = 0; I < 12; ++I)
    TwelveOfA += Records({{O, u"a", 100 - I}});
  struct Case {
    const char* Name;
    std::string Bytes;
    bool Compact;
    std::vector<Counted> Expected; // newest first
    size_t Skipped;
  };
  // Skipped is the number of records or lines the reader dropped. In the 180-day case "mixed"
  // keeps Count 2 but only its 179-day time, and "old" is gone entirely.
  const Case Cases[] = {
      {"newest first, each key once",
       Whole + Records({{O, u"c\t\\ 月報.txt", 10}}),
       false,
       {{u"c\t\\ 月報.txt", 1, 1}, {u"b.txt /l 4", 1, 1}, {u"%HOME%\\a.txt", 1, 1}},
       0},
      {"a key used again moves up",
       Whole + Records({{O, u"%HOME%\\a.txt", 5}}),
       false,
       {{u"%HOME%\\a.txt", 2, 2}, {u"b.txt /l 4", 1, 1}},
       0},
      {"same second: the later record",
       Records({{O, u"x", 0}, {O, u"y", 0}}),
       false,
       {{u"y", 1, 1}, {u"x", 1, 1}},
       0},
      {"a torn last record is skipped",
       Whole + Records({{O, u"c", 1}}).substr(0, 20),
       false,
       {{u"b.txt /l 4", 1, 1}, {u"%HOME%\\a.txt", 1, 1}},
       1},
      {"a damaged record is skipped, the next kept", Flipped, false, {{u"b.txt /l 4", 1, 1}}, 1},
      {"a record after a torn one is kept",
       Whole.substr(0, Whole.size() - 3) + Records({{O, u"c", 1}}),
       false,
       {{u"c", 1, 1}, {u"%HOME%\\a.txt", 1, 1}},
       1},
      {"garbage lines",
       "\nhello\n0000000000000000 \n" + Whole,
       false,
       {{u"b.txt /l 4", 1, 1}, {u"%HOME%\\a.txt", 1, 1}},
       2},
      {"compacted: counts, the last ten times, order kept",
       TwelveOfA + Whole,
       true,
       {{u"b.txt /l 4", 1, 1}, {u"%HOME%\\a.txt", 1, 1}, {u"a", 12, 10}},
       0},
      {"compacted twice adds nothing",
       CompactedUsage(ReadUsageLog(TwelveOfA), Now),
       true,
       {{u"a", 12, 10}},
       0},
      {"compaction drops uses older than 180 days",
       Records({{O, u"old", 181 * Day}, {O, u"mixed", 200 * Day}, {O, u"mixed", 179 * Day}}),
       true,
       {{u"mixed", 2, 1}},
       0},
  };
  for (const Case& C : Cases) {
    // Compacted cases are read, compacted and read again, so they check what the compacted bytes
    // read back as.
    const UsageLog Log =
        ReadUsageLog(C.Compact ? CompactedUsage(ReadUsageLog(C.Bytes), Now) : C.Bytes);
    EXPECT_EQ(CountsOf(Log), C.Expected) << C.Name;
    EXPECT_EQ(Log.Skipped, C.Skipped) << C.Name;
  }
}

TEST(UsageLog, LineContextsSurviveCompactionAndTheNewestWins) {
  const LineContext First{.Key = u"%SRC%\\a.c /l 6",
                          .Line = 6,
                          .Before = {"a\tb", "c\\"},
                          .Text = "  x();\r",
                          .After = {"}"}};
  LineContext Second = First;
  Second.Line = 9;
  const std::string Bytes = UsageRecord(First, Now - std::chrono::hours(2)) +
                            UsageRecord(Second, Now - std::chrono::hours(1));
  for (const std::string& Form : {Bytes, CompactedUsage(ReadUsageLog(Bytes), Now)}) {
    const UsageLog Log = ReadUsageLog(Form);
    ASSERT_EQ(Log.Lines.size(), 1U);
    EXPECT_EQ(Log.Lines[0].Context, Second);
    EXPECT_THAT(CountsOf(Log), ElementsAreArray<Counted>({{First.Key, 2, 2}}));
  }
}

// 4000 distinct keys, each used once a day ago and made distinct by its last character, against
// one key used twice; the compacted bytes must fit KeepAtMost and "favourite" must still rank
// first.
TEST(UsageLog, CompactionStaysBoundedKeepingTheMostUsed) {
  std::string Bytes = Records({{O, u"favourite", 60}, {O, u"favourite", 50}});
  for (int I = 0; I < 4000; ++I)
    Bytes +=
        Records({{O, u"once-" + std::u16string(60, u'x') + std::u16string(1, char16_t(I)), Day}});
  const std::string Compacted = CompactedUsage(ReadUsageLog(Bytes), Now);
  EXPECT_LE(Compacted.size(), KeepAtMost);
  const auto Top = TopKeys(ReadUsageLog(Compacted).Entries, FrequentRanker, Now, 1);
  EXPECT_THAT(Top, ElementsAreArray<std::u16string>({u"favourite"}));
}

class UsageStoreTest : public StorageTest {
protected:
  static constexpr std::u16string_view Folder = u"C:\\Users\\u\\AppData\\Local\\Marigold";
  void SetUp() override {
    StorageTest::SetUp();
    std::filesystem::create_directories(Native(u"C:\\Users\\u\\AppData\\Local"));
  }
};

// Record and Clear return an error value, empty on success. Recent lists newest first, and LineOf
// finds only keys recorded with a line context.
TEST_F(UsageStoreTest, RecordsReadsClearsAndHonoursThePolicy) {
  UsageStore Store{std::u16string(Folder)};
  EXPECT_THAT(*Store.Recent(10), ElementsAreArray<std::u16string>({}));
  ASSERT_FALSE(Store.Record(O, u"a", Now - std::chrono::hours(3)));
  ASSERT_FALSE(Store.Record(O, u"b", Now - std::chrono::hours(2)));
  const auto Line = LineContextAt("x\ny\nz\n", 2, u"a /l 2");
  ASSERT_FALSE(Store.Record(*Line, Now - std::chrono::hours(1)));
  // The line record (one hour ago) is newest, so it precedes "b"; "a" (three hours ago) falls
  // outside the two.
  EXPECT_THAT(*Store.Recent(2), ElementsAreArray<std::u16string>({u"a /l 2", u"b"}));
  EXPECT_EQ(*Store.LineOf(u"a /l 2"), Line);
  EXPECT_EQ(*Store.LineOf(u"a"), std::nullopt);

  // While history is forbidden, Record still succeeds but stores nothing, so the newest stays "a
  // /l 2".
  platform::standin::SetRecentDocsHistoryForbidden(true);
  ASSERT_FALSE(Store.Record(O, u"private", Now));
  EXPECT_THAT(*Store.Recent(1), ElementsAreArray<std::u16string>({u"a /l 2"}));
  platform::standin::SetRecentDocsHistoryForbidden(false);

  ASSERT_FALSE(Store.Clear());
  EXPECT_FALSE(Exists(Store.FilePath()));
  EXPECT_THAT(*Store.Recent(10), ElementsAreArray<std::u16string>({}));
  // Clearing again, with the file already gone, must still succeed.
  ASSERT_FALSE(Store.Clear());
}

// Writers racing one another and the compactions they start: every use counted, none torn.
TEST_F(UsageStoreTest, ConcurrentWritersLoseNothingWhileCompactionRuns) {
  // Each key carries 1000 padding characters, so 1600 records would far exceed the 320,000-byte
  // limit checked below unless compactions ran.
  constexpr int Threads = 4, Each = 400, Keys = 8;
  const std::u16string Padding(1000, u'p');
  std::vector<std::thread> Writers;
  std::atomic<int> Failed = 0;
  for (int T = 0; T < Threads; ++T)
    Writers.emplace_back([&, T] {
      UsageStore Store{std::u16string(Folder), 120'000};
      for (int I = 0; I < Each; ++I)
        if (Store.Record(
                O, std::u16string(1, char16_t(u'a' + T)) + char16_t(u'0' + I % Keys) + Padding,
                Now))
          ++Failed;
    });
  for (auto& Writer : Writers)
    Writer.join();
  EXPECT_EQ(Failed, 0);
  const auto Log = UsageStore{std::u16string(Folder)}.Read();
  ASSERT_TRUE(Log);
  uint64_t Counted = 0;
  for (const UsageEntry& E : Log->Entries)
    Counted += E.Count;
  // 4 threads times 400 uses is 1600 uses in all, and each thread's letter with 8 digits gives 32
  // keys.
  EXPECT_EQ(Counted, uint64_t{Threads * Each});
  EXPECT_EQ(Log->Entries.size(), size_t{Threads * Keys});
  EXPECT_EQ(Log->Skipped, 0U);
  // The records written outgrew the bound: compactions ran meanwhile.
  EXPECT_LT(
      std::filesystem::file_size(Native(u"C:\\Users\\u\\AppData\\Local\\Marigold\\usage.log")),
      size_t{Threads * Each * 200});
}

} // namespace
