// The editor keeps answering during a command, whatever the lock or the settings folder does:
// a thread sends the host window a message every 100 ms and records the longest wait for its
// answer, while another editor holds the settings file's lock through a registration, while
// the folder of the settings file (on a share) does not answer at all, and while the legacy file
// is migrated in a folder (a roaming profile) that takes seconds for each rename.

#include "FavouritesSupport.h"
#include "Interpose.h"
#include "MessageBoxes.h"
#include "SlowShare.h"
#include "plugin/FavouritesCommand.h"

#include <atomic>
#include <thread>

using namespace host;

namespace {

// Longer than this unanswered and Windows calls the editor hung; the goal is well inside it.
constexpr ULONGLONG LongestAllowedMs = 2000;

// Sends the window a message every 100 ms from a thread of its own until stopped; the longest
// time one took to be answered.
class Pinger {
public:
  explicit Pinger(HWND Window)
      : FThread([this, Window] {
          while (!FStop) {
            const ULONGLONG Start = GetTickCount64();
            DWORD_PTR Result = 0;
            (void)SendMessageTimeoutW(Window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &Result);
            FLongest = std::max(FLongest.load(), GetTickCount64() - Start);
            Sleep(100);
          }
          FEnded = true;
        }) {}
  ~Pinger() { Stop(); }
  // Called on the window's thread: it answers a ping sent just before the stop while it waits,
  // or that ping would wait out its 30 s on a thread blocked in join.
  ULONGLONG Stop() {
    FStop = true;
    while (FThread.joinable() && !FEnded) {
      MSG Message;
      (void)PeekMessageW(&Message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      Sleep(5);
    }
    if (FThread.joinable())
      FThread.join();
    return FLongest;
  }

private:
  std::atomic<bool> FStop{false}, FEnded{false};
  std::atomic<ULONGLONG> FLongest{0};
  std::thread FThread;
};

// Renames in a folder that answers each one late, as a roaming profile on a slow share does:
// the first takes FirstRenameMs, the others LaterRenameMs.
std::atomic<DWORD> FirstRenameMs{0}, LaterRenameMs{0};
std::atomic<int> Renames{0};
BOOL WINAPI SlowMoveFileW(LPCWSTR From, LPCWSTR To) {
  static const auto Real = RealKernel32<decltype(MoveFileW)>("MoveFileW");
  Sleep(Renames++ == 0 ? FirstRenameMs.load() : LaterRenameMs.load());
  return Real(From, To);
}

} // namespace

MARIGOLD_HOST_SCENARIO("favourites-answers-while-migrating", FavouritesAnswersWhileMigrating) {
  struct Row {
    const wchar_t* Name;
    DWORD FirstRenameMs, LaterRenameMs;
    bool GivesUp; // the first rename outlasts the editor's wait of 10 s
  };
  const Row Rows[] = {{L"migrateslow", 2800, 2800, false}, {L"migratestall", 11000, 0, true}};
  for (const Row& R : Rows) {
    FavouritesStage Stage(Ctx, R.Name);
    const std::string Name = Utf8(R.Name) + ": ";
    const std::wstring Legacy = Stage.Folder() + L"\\Marigolds.ini";
    const std::string LegacyBytes = ToAnsi(L"C:\\Work\\notes.txt");
    const std::string CurrentBytes = ToAnsi(L"C:\\Work");
    WriteBytes(Legacy, LegacyBytes);
    WriteBytes(Stage.SettingsFile(), CurrentBytes);
    FirstRenameMs = R.FirstRenameMs;
    LaterRenameMs = R.LaterRenameMs;
    Renames = 0;
    Check(InterposeImport(Stage.Plug.Module(), "MoveFileW",
                          reinterpret_cast<const void*>(&SlowMoveFileW)),
          Name + "the plug-in's renames go through the slow folder");
    MessageBoxAnswerer Answerer(Stage.Window.Handle(), {IDYES, IDOK});
    Pinger Pings(Stage.Window.Handle());
    MenuDriver Driver(Stage.Window);
    Driver.ClickOutside();
    Stage.Plug.OnCommand(Stage.Window.Handle());
    const ULONGLONG Longest = Pings.Stop();
    const auto Boxes = Answerer.Wait(R.GivesUp ? 3000 : 500);
    std::printf("%slongest unanswered moment while migrating in a slow folder: %llu ms\n",
                Name.c_str(), Longest);
    Check(Longest < LongestAllowedMs, Name + "the editor answered within 2 s all the time (" +
                                          std::to_string(Longest) + " ms at most)");
    CheckEqual(Driver.Shown, !R.GivesUp, Name + "the menu only after the migration");
    CheckEqual(Boxes.size(), size_t{R.GivesUp ? 2u : 1u},
               Name + "the question, and the folder's silence when the editor gave up");
    if (R.GivesUp && Boxes.size() == 2)
      Check(Boxes[1].Text.starts_with(
                InUiLanguage(L"設定ファイルのあるフォルダーが 10 秒待っても応答しない",
                             L"The folder of the settings file did not answer within 10 seconds")),
            Name + "it says the folder did not answer: " + Utf8(Boxes[1].Text));
    // A rename that answers after the editor gave up goes on to the end of the migration.
    for (int Waited = 0; Waited < 100 && FileExistsW(Stage.SettingsFile() + L".lock"); ++Waited)
      Sleep(100);
    CheckEqual(ReadBytes(Stage.SettingsFile()), LegacyBytes,
               Name + "the legacy text is the settings file");
    CheckEqual(ReadBytes(Stage.Folder() + L"\\Marigolds_ini.bak"), LegacyBytes,
               Name + "the legacy file is backed up");
    CheckEqual(ReadBytes(Stage.Folder() + L"\\Marigolds_Setting_txt.bak"), CurrentBytes,
               Name + "the former settings file is backed up");
    Check(!FileExistsW(Legacy), Name + "the legacy file is gone");
  }
}

MARIGOLD_HOST_SCENARIO("favourites-answers-while-locked", FavouritesAnswersWhileLocked) {
  FavouritesStage Stage(Ctx, L"answerlock");
  Stage.WriteSettings(L"C:\\Work\\notes.txt");
  Stage.Window.Answers.FileName = u"C:\\Work\\notes.txt";
  const std::string Before = ReadBytes(Stage.SettingsFile());
  // Another editor's registration holds the lock all the time.
  const std::wstring& Settings = Stage.SettingsFile();
  const marigold::plugin::TSettingsLock Held(std::u16string(Settings.begin(), Settings.end()), 0);
  MessageBoxAnswerer Answerer(Stage.Window.Handle(), {IDOK});
  Pinger Pings(Stage.Window.Handle());
  MenuDriver Driver(Stage.Window);
  Driver.Click(L"登録").Click(L"ファイル名のみの登録");
  Stage.Run(Driver, {200, 100});
  const ULONGLONG Longest = Pings.Stop(); // the command's time, not the scenario's own waits
  const auto Boxes = Answerer.Wait(3000);
  std::printf("longest unanswered moment while the lock was held: %llu ms\n", Longest);
  Check(Longest < LongestAllowedMs,
        "the editor answered within 2 s all the time (" + std::to_string(Longest) + " ms at most)");
  CheckEqual(Boxes.size(), size_t{1}, "the registration that could not take the lock says so");
  CheckEqual(ReadBytes(Stage.SettingsFile()), Before, "the settings file is unchanged");
}

MARIGOLD_HOST_SCENARIO("favourites-folder-not-answering", FavouritesFolderNotAnswering) {
  FavouritesStage Stage(Ctx, L"noanswer");
  CreateDirectoryW(SlowShareFolder, nullptr);
  const std::wstring Plugins = std::wstring(SlowShareFolder) + L"\\plugins";
  CreateDirectoryW(Plugins.c_str(), nullptr);
  EmptyFolder(Plugins);
  Stage.Window.Answers.PlugInsFolder = u"\\\\slowhost\\share\\plugins";
  Check(InterposeSlowShare(Stage.Plug.Module(), 0),
        "the plug-in's look-ups go through the slow share");
  HoldSlowShare();
  MessageBoxAnswerer Answerer(Stage.Window.Handle(), {IDOK});
  Pinger Pings(Stage.Window.Handle());
  // Should the command wait for the folder, it answers after a while: that is the fault.
  std::thread Later([] {
    Sleep(8000);
    ReleaseSlowShare();
  });
  MenuDriver Driver(Stage.Window);
  Driver.ClickOutside(); // only should a menu show
  const ULONGLONG Start = GetTickCount64();
  Stage.Plug.OnCommand(Stage.Window.Handle());
  const ULONGLONG CommandMs = GetTickCount64() - Start;
  const ULONGLONG Longest = Pings.Stop();
  const auto Boxes = Answerer.Wait(3000);
  Later.join();
  std::printf("longest unanswered moment while the folder did not answer: %llu ms; "
              "the command took %llu ms\n",
              Longest, CommandMs);
  Check(Longest < LongestAllowedMs,
        "the editor answered within 2 s all the time (" + std::to_string(Longest) + " ms at most)");
  Check(!Driver.Shown, "no menu of a file that could not be read");
  CheckEqual(Boxes.size(), size_t{1}, "one message box");
  if (!Boxes.empty())
    Check(Boxes[0].Text.starts_with(
              InUiLanguage(L"設定ファイルのあるフォルダーが 5 秒待っても応答しない",
                           L"The folder of the settings file did not answer within 5 seconds")),
          "it says in the user's language that the folder did not answer: " + Utf8(Boxes[0].Text));
  Check(!FileExistsW(Plugins + L"\\Marigolds_Setting.txt"), "no settings file was created");
}
