// The plug-in's side of the host protocol and the export logic, driven through the scripted
// host window and message boxes of the native stand-in.

#include "base/Errors.h"
#include "platform/Dialogs.h"
#include "platform/standin/StandIn.h"
#include "plugin/PluginFrame.h"
#include "plugin/PluginLibrary.h"
#include "plugin/plugin.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace marigold;

using namespace marigold::plugin;

namespace standin = platform::standin;

namespace {

// One message the plug-in sent to the host, kept with all four arguments so a test can check the
// target window, the message code and both parameters in the order they were sent.
struct Sent {
  platform::WindowHandle Window;
  uint32_t Message;
  uintptr_t WParam;
  intptr_t LParam;
};

// A fixed handle that the tests pass in as the editor window and then expect to see again as the
// target of each message and the owner of each message box.
platform::WindowHandle const Editor = reinterpret_cast<platform::WindowHandle>(0x1234);

// Records every message and answers it with Answer.
class HostTest : public ::testing::Test {
protected:
  void SetUp() override {
    standin::Reset();
    StoredEventValue = 0;
    standin::SetHostHandler(
        [this](platform::WindowHandle W, uint32_t M, uintptr_t WP, intptr_t LP) {
          Messages.push_back({W, M, WP, LP});
          return Answer ? Answer(M, WP, LP) : 0;
        });
  }
  // Resetting here as well means the host handler, which captures this fixture, does not outlive
  // it.
  void TearDown() override { standin::Reset(); }

  // Every message sent to the host, in the order sent.
  std::vector<Sent> Messages;
  // Set by each test to script the host's reply; left empty, every message is answered with 0.
  std::function<intptr_t(uint32_t, uintptr_t, intptr_t)> Answer;
};

} // namespace

// The first message, with WParam 0 and LParam 0, asks how many units are selected; the host
// answers 5, so the second message offers 5 in WParam and a buffer pointer in LParam.
TEST_F(HostTest, SelectedTextAsksForTheCountThenOffersThatRoom) {
  bool Zeroed = false;
  // The two calls are told apart by WParam: 0 is the count query, anything else is the buffer
  // offer.
  Answer = [&](uint32_t, uintptr_t WParam, intptr_t LParam) -> intptr_t {
    if (WParam == 0)
      return 5;
    auto* Buffer = reinterpret_cast<char16_t*>(LParam);
    // Six units are checked: the five announced plus the terminator, all zero before the host
    // writes.
    Zeroed = std::u16string_view(Buffer, 6) == std::u16string(6, u'\0');
    std::u16string(u"hello").copy(Buffer, 5);
    return 0;
  };
  EXPECT_EQ(GetSelectedText(Editor), u"hello");
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_EQ(Messages[0].Window, Editor);
  EXPECT_EQ(Messages[0].Message, HostMessageSelectedText);
  EXPECT_EQ(Messages[0].WParam, 0u);
  EXPECT_EQ(Messages[0].LParam, 0);
  EXPECT_EQ(Messages[1].Message, HostMessageSelectedText);
  EXPECT_EQ(Messages[1].WParam, 5u);
  EXPECT_NE(Messages[1].LParam, 0);
  EXPECT_TRUE(Zeroed) << "the buffer and its terminator start zero-filled";
}

TEST_F(HostTest, SelectedTextEndsAtTheFirstZeroAndIsEmptyWithoutCount) {
  // An embedded zero cuts "ab\0de" to "ab"; a host that writes less than it announced leaves the
  // zero-filled tail, so the text stops at "abc"; a count of 0, of -3, or on a 64-bit build
  // 0x100000000 (4294967296) yields empty text.
  struct Case {
    std::u16string HostText;
    intptr_t Count;
    std::u16string Expected;
  } Cases[] = {
      {std::u16string(u"ab\0de", 5), 5, u"ab"},
      {u"abc", 5, u"abc"}, // the host wrote less than it announced
      {u"", 0, u""},
      {u"", -3, u""},
      {u"", static_cast<intptr_t>(0x100000000LL * (sizeof(intptr_t) > 4)), u""},
  };
  for (const auto& C : Cases) {
    Messages.clear();
    Answer = [&](uint32_t, uintptr_t WParam, intptr_t LParam) -> intptr_t {
      if (WParam == 0)
        return C.Count;
      // At most WParam units are copied, so the host never writes past the room it was offered.
      C.HostText.copy(reinterpret_cast<char16_t*>(LParam), WParam);
      return 0;
    };
    EXPECT_EQ(GetSelectedText(Editor), C.Expected) << C.Count;
    ASSERT_EQ(Messages.size(), 2u);
    // Whenever the count is unusable or the result is empty, no buffer is offered and the second
    // message still goes out, carrying 0 and 0.
    if (C.Count <= 0 || C.Expected.empty()) {
      EXPECT_EQ(Messages[1].WParam, 0u) << "no selection: the second message carries 0, 0";
      EXPECT_EQ(Messages[1].LParam, 0);
    }
  }
}

// With no Answer set, the handler answers 0 to the count query, so the text is empty but both
// messages are still sent.
TEST_F(HostTest, SelectedTextIsEmptyWhenTheHostDoesNotAnswer) {
  EXPECT_EQ(GetSelectedText(Editor), u"");
  EXPECT_EQ(Messages.size(), 2u);
}

// "C:\" plus 277 letters is 280 units, filling the whole buffer, so the 281st unit checked is the
// terminator; the empty name shows that an untouched buffer reads back as "".
TEST_F(HostTest, ActiveFileNameOffersA280UnitBufferPlusTerminator) {
  const std::u16string Long = u"C:\\" + std::u16string(277, u'a');
  for (const std::u16string& Name :
       {std::u16string(u"C:\\docs\\memo.txt"), Long, std::u16string()}) {
    Messages.clear();
    bool Zeroed = false;
    Answer = [&](uint32_t, uintptr_t, intptr_t LParam) -> intptr_t {
      auto* Buffer = reinterpret_cast<char16_t*>(LParam);
      Zeroed = std::u16string_view(Buffer, 281) == std::u16string(281, u'\0');
      Name.copy(Buffer, Name.size());
      return 0;
    };
    EXPECT_EQ(GetActiveFileName(Editor), Name);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Message, HostMessageActiveFile);
    EXPECT_EQ(Messages[0].WParam, 280u);
    EXPECT_TRUE(Zeroed);
  }
  // Confirms that the long name really fills the offered buffer exactly.
  ASSERT_EQ(Long.size(), 280u);
}

// The host writes {7, 0} into the record and answers 42; GetCaretPosition passes that answer
// through, and starting Y at -1 proves the record was written.
TEST_F(HostTest, CaretPositionIsFilledByTheHost) {
  Answer = [](uint32_t, uintptr_t, intptr_t LParam) -> intptr_t {
    *reinterpret_cast<TCaretPosition*>(LParam) = {7, 0};
    return 42;
  };
  TCaretPosition Position{-1, -1};
  EXPECT_EQ(GetCaretPosition(Editor, Position), 42);
  EXPECT_EQ(Position.Y, 0);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].Message, HostMessageCaretPosition);
  EXPECT_EQ(Messages[0].WParam, 2u);
  EXPECT_EQ(Messages[0].LParam, reinterpret_cast<intptr_t>(&Position));
}

// Run once with the host answering 1 and once with 0: the bool result follows whether the answer
// is nonzero, while the record sent is the same both times.
TEST_F(HostTest, SettingQuerySendsTheFilledRecord) {
  THostSettingQuery Seen{};
  uint32_t CountSeen = 0;
  std::u16string NameSeen;
  for (const intptr_t Result : {1, 0}) {
    Answer = [&](uint32_t, uintptr_t, intptr_t LParam) -> intptr_t {
      Seen = *reinterpret_cast<THostSettingQuery*>(LParam);
      // BufferSize points at the caller's Count, so it is read during the call, where that count
      // is still live.
      CountSeen = *Seen.BufferSize;
      NameSeen = Seen.Name;
      std::u16string(u"Plugs").copy(Seen.Buffer, 5);
      return Result;
    };
    // 51 zeroed units leave a terminator after the five the host copies, so the buffer reads back
    // as "Plugs".
    char16_t Buffer[51] = {};
    uint32_t Count = 100;
    EXPECT_EQ(QueryHostSetting(Editor, 0x7FFFFF00, 0, u"PlugInsFolder", 1, Buffer, &Count, 0),
              Result != 0);
    EXPECT_EQ(Seen.Size, sizeof(THostSettingQuery));
    EXPECT_EQ(Seen.Context, 0x7FFFFF00u);
    EXPECT_EQ(Seen.Index, 0u);
    EXPECT_EQ(NameSeen, u"PlugInsFolder");
    EXPECT_EQ(Seen.Kind, 1u);
    EXPECT_EQ(Seen.Buffer, Buffer);
    EXPECT_EQ(Seen.BufferSize, &Count);
    EXPECT_EQ(CountSeen, 100u);
    EXPECT_EQ(Seen.Option, 0u);
    EXPECT_EQ(std::u16string(Buffer), u"Plugs");
    ASSERT_EQ(Messages.back().Message, HostMessageSetting);
    EXPECT_EQ(Messages.back().WParam, 0u);
  }
}

// Bit 0x400 stores Value in StoredEventValue and bit 0x40 sends the stored value to the given
// window. Storing comes first, so 0x440 with 5 stores 5 and then sends 5, and a later 0x40 with 77
// still sends 5.
TEST_F(HostTest, EventsStoreThenSendToTheEventsWindow) {
  const auto Other = reinterpret_cast<platform::WindowHandle>(0x5678);
  struct Step {
    uint32_t Code;
    int32_t Value;
    bool Sends;
    int32_t Sent;
  } Steps[] = {
      {0x40, 9, true, 0},         // nothing stored yet
      {0x440, 5, true, 5},        // store first, then send what was stored
      {0x40, 77, true, 5},        // the value of a send-only event is not stored
      {0x400, 9, false, 0},       // store only
      {0x00, 1, false, 0},        // neither bit
      {~0x440u, 3, false, 0},     // every other bit is ignored
      {0xFFFFFFFF, -1, true, -1}, // both bits among others; negative values survive
  };
  // The steps must run in this order, because each one's sent value depends on what the earlier
  // steps stored.
  for (const auto& S : Steps) {
    Messages.clear();
    HandleEvents(Other, S.Code, S.Value);
    if (!S.Sends) {
      EXPECT_TRUE(Messages.empty()) << std::hex << S.Code;
      continue;
    }
    ASSERT_EQ(Messages.size(), 1u) << std::hex << S.Code;
    EXPECT_EQ(Messages[0].Window, Other);
    EXPECT_EQ(Messages[0].Message, HostMessageEventValue);
    EXPECT_EQ(static_cast<int32_t>(Messages[0].WParam), S.Sent) << std::hex << S.Code;
    // -1 carried in the unsigned WParam reads back as -1 through intptr_t only if it was
    // sign-extended when sent.
    EXPECT_EQ(static_cast<intptr_t>(Messages[0].WParam), S.Sent) << "sign-extended";
    EXPECT_EQ(Messages[0].LParam, 0);
  }
  // The last step, with both bits set, left -1 stored.
  EXPECT_EQ(StoredEventValue, -1);
}

// Only IdYes gives 1; IdNo and the other button values 0 and 1 all answer 0.
TEST_F(HostTest, UninstallAnswersOneOnlyForYes) {
  struct Case {
    int Button;
    intptr_t Answer;
  } Cases[] = {{platform::mb::IdYes, 1}, {platform::mb::IdNo, 0}, {0, 0}, {1, 0}};
  for (const auto& C : Cases) {
    // Resetting per case leaves only this case's box in MessageBoxCalls.
    standin::Reset();
    standin::SetMessageBoxAnswer([&](const standin::MessageBoxCall&) { return C.Button; });
    EXPECT_EQ(AnswerPlugInProc(Editor, QueryUninstall, 0, 0), C.Answer) << C.Button;
    ASSERT_EQ(standin::MessageBoxCalls().size(), 1u);
    const auto& Box = standin::MessageBoxCalls()[0];
    EXPECT_EQ(Box.Owner, Editor);
    EXPECT_EQ(Box.Text, u"アンインストールしますか？");
    EXPECT_EQ(Box.Caption, u"Marigold");
    EXPECT_EQ(Box.Style, 0x24u);
  }
}

// Whatever is thrown, RunGuarded returns false and shows exactly one box with style 0x10; the text
// depends on the exception type, its message prefix, any error code and the interface language.
TEST_F(HostTest, BoundaryShowsEveryExceptionAndLetsNoneOut) {
  // The explanation shown before the text of a save failure that has no more specific cause.
  const std::u16string SaveChecks = u"設定ファイルを保存できませんでした。設定ファイルが読み取り専"
                                    u"用になっていないか、設定ファイル"
                                    u"のあるフォルダーに書き込めるか、ほかのプログラムが設定ファイ"
                                    u"ルを開いたままにしていないかを確"
                                    u"かめてから、もう一度実行してください。\r\n\r\n";
  struct Case {
    std::function<void()> Body;
    std::u16string Text;
    bool Japanese = true; // the user interface's language
  } Cases[] = {
      // Plain words in the user's language first, then the specified text as it is.
      {[] { throw EInOutError(u"Error:SaveAnsiStringToFile\r\nC:\\設定.txt"); },
       SaveChecks + u"Error:SaveAnsiStringToFile\r\nC:\\設定.txt"},
      // The system's reason, where there is one, on a line of its own after the text.
      {[] {
         // A system error code adds its reason on a line of its own after the message.
         throw EInOutError(u"Error:SaveAnsiStringToFile\r\nC:\\a.txt",
                           std::error_code(EACCES, std::system_category()));
       },
       SaveChecks + u"Error:SaveAnsiStringToFile\r\nC:\\a.txt\r\nPermission denied"},
      {[] {
         // EBUSY on a load picks an explanation of its own, here shown in English.
         throw EInOutError(u"Error:LoadAnsiStringFromFile\r\nC:\\a.txt",
                           std::error_code(EBUSY, std::system_category()));
       },
       u"The settings file could not be read. Another program has the settings file open. Close "
       u"the settings file in that program, then try again.\r\n\r\n"
       u"Error:LoadAnsiStringFromFile\r\nC:\\a.txt\r\nDevice or resource busy",
       false},
      {[] {
         // ENOENT on a save replaces the general save explanation with one about a missing file or
         // folder.
         throw EInOutError(u"Error:SaveAnsiStringToFile\r\nZ:\\a.txt",
                           std::error_code(ENOENT, std::system_category()));
       },
       u"設定ファイルを保存できませんでした。設定ファイルまたはそのフォルダーが見つかりません。移動"
       u"や削除をしていないか、ドライブがつながっているかを確かめてから、もう一度実行してください。"
       u"\r\n\r\nError:SaveAnsiStringToFile\r\nZ:\\a.txt\r\nNo such file or directory"},
      {[] { throw Exception(u"Error:FindFile C:\\旧.ini"); },
       u"ファイルが見つかりませんでした。下に示す場所にファイルがあるか確かめてください。\r\n\r\n"
       u"Error:FindFile C:\\旧.ini"},
      {[] { throw Exception(u"Error:WideCharToMultiByte"); },
       u"The text could not be converted to ANSI (Shift_JIS on Japanese Windows). Save the "
       u"settings "
       u"file as UTF-8, then try again.\r\n\r\nError:WideCharToMultiByte",
       false},
      {[] { throw Exception(u"Listエラー (TemplateList\\ListClone, 127 行)"); },
       u"Listエラー (TemplateList\\ListClone, 127 行)"},
      {[] { throw std::runtime_error("disk on fire"); }, u"disk on fire"},
      {[] { throw 42; }, u"予期しないエラーが発生しました。"},
      {[] { throw 42; }, u"An unexpected error occurred.", false},
  };
  for (const auto& C : Cases) {
    standin::Reset();
    standin::SetJapaneseInterface(C.Japanese);
    EXPECT_FALSE(RunGuarded(Editor, C.Body));
    ASSERT_EQ(standin::MessageBoxCalls().size(), 1u);
    const auto& Box = standin::MessageBoxCalls()[0];
    EXPECT_EQ(Box.Owner, Editor);
    EXPECT_EQ(Box.Caption, u"Marigold");
    EXPECT_EQ(Box.Style, 0x10u);
    EXPECT_EQ(Box.Text, C.Text);
  }
  // A body that returns normally gives true and shows no box.
  standin::Reset();
  EXPECT_TRUE(RunGuarded(Editor, [] {}));
  EXPECT_TRUE(standin::MessageBoxCalls().empty());
}

// Errors thrown while showing a box or sending to the host do not escape: RunGuarded still returns
// false, uninstall answers 0, and HandleEvents has already stored the value before the failing
// send.
TEST_F(HostTest, FailuresWhileReportingOrSendingStayInside) {
  standin::SetMessageBoxAnswer(
      [](const standin::MessageBoxCall&) -> int { throw std::runtime_error("no desktop"); });
  EXPECT_FALSE(RunGuarded(Editor, [] { throw std::logic_error("x"); }));
  EXPECT_EQ(AnswerPlugInProc(Editor, QueryUninstall, 0, 0), 0);
  standin::SetHostHandler([](platform::WindowHandle, uint32_t, uintptr_t, intptr_t) -> intptr_t {
    throw std::runtime_error("host gone");
  });
  HandleEvents(Editor, 0x440, 8);
  EXPECT_EQ(StoredEventValue, 8);
}
