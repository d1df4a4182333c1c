// What the editor and the system answer, taken whole and in the file's own encoding: a plug-ins
// folder longer than the first answer buffer (from a host that counts the size word in bytes,
// and from one that counts it in characters), a selection of any size, file names with "&", and
// a Shift_JIS settings file under Windows' UTF-8 option (GetACP and the CP_ACP conversions of the
// plug-in's imports stood in for: the ANSI code page 65001).

#include "FavouritesSupport.h"
#include "Interpose.h"

#include <atomic>

using namespace host;

namespace {

std::atomic<bool> Utf8CodePage{false};

UINT WINAPI StandInGetACP() {
  // The real GetACP is looked up once through RealKernel32, so calling it does not come back
  // through the interposed import.
  static const auto Real = RealKernel32<decltype(GetACP)>("GetACP");
  return Utf8CodePage ? CP_UTF8 : Real();
}

// With the ANSI code page 65001, CP_ACP is UTF-8.
UINT Converted(UINT CodePage) {
  // Only CP_ACP is remapped; an explicit code page such as 932 passes through as asked.
  return Utf8CodePage && CodePage == CP_ACP ? CP_UTF8 : CodePage;
}

int WINAPI StandInMultiByteToWideChar(UINT CodePage, DWORD Flags, LPCCH Bytes, int Size,
                                      LPWSTR Text, int Units) {
  static const auto Real = RealKernel32<decltype(MultiByteToWideChar)>("MultiByteToWideChar");
  // Every argument except the code page is forwarded unchanged, so buffer sizing and failure
  // returns are the real function's.
  return Real(Converted(CodePage), Flags, Bytes, Size, Text, Units);
}

int WINAPI StandInWideCharToMultiByte(UINT CodePage, DWORD Flags, LPCWCH Text, int Units,
                                      LPSTR Bytes, int Size, LPCCH Default, LPBOOL UsedDefault) {
  static const auto Real = RealKernel32<decltype(WideCharToMultiByte)>("WideCharToMultiByte");
  return Real(Converted(CodePage), Flags, Text, Units, Bytes, Size, Default, UsedDefault);
}

void RemoveFolder(const std::wstring& Folder) {
  // RemoveDirectoryW removes only an empty directory, hence EmptyFolder first; the result is
  // ignored.
  EmptyFolder(Folder);
  RemoveDirectoryW(Folder.c_str());
}

const std::string Memo932 = "\x83\x81\x83\x82"; // メモ in code page 932

} // namespace

// The plug-in's imports are interposed once, before any row; each row then resets the folders and
// the editor's answers, runs the command once and checks the menu, the settings file, the
// selection queries and the search entry.
MARIGOLD_HOST_SCENARIO("favourites-host-answers", FavouritesHostAnswers) {
  FavouritesStage Stage(Ctx, L"answers");
  const HMODULE Plug = Stage.Plug.Module();
  Check(InterposeImport(Plug, "MultiByteToWideChar",
                        reinterpret_cast<const void*>(&StandInMultiByteToWideChar)) &&
            InterposeImport(Plug, "WideCharToMultiByte",
                            reinterpret_cast<const void*>(&StandInWideCharToMultiByte)),
        "the plug-in's conversions go through the stand-ins");
  Check(InterposeImport(Plug, "GetACP", reinterpret_cast<const void*>(&StandInGetACP)),
        "the plug-in asks for the ANSI code page");
  // 60 characters in all; a host whose buffer holds 50 would give the first 49 or 50.
  const std::wstring Long = Stage.Folder() + L"\\" + std::wstring(59 - Stage.Folder().size(), L'p');
  // C:\Work holds the targets the rows name: R&D.txt for the ampersand row and the two-katakana
  // name for the code page 65001 row.
  CreateDirectoryW(L"C:\\Work", nullptr);
  WriteBytes(L"C:\\Work\\R&D.txt", "r\r\n");
  WriteBytes(L"C:\\Work\\" + std::wstring(L"\x30E1\x30E2") + L".txt", "m\r\n");
  const std::string Notes = "C:\\Work\\notes.txt\r\n";
  const std::string Search = "選択文字列検索指定の登録 #";
  const struct {
    const char* Name;
    bool LongFolder = false, SizeInCharacters = false, CodePage65001 = false;
    intptr_t SelectionLength = 3; // the selection "sel" unless more is stated
    std::u16string FileName = u"C:\\Work\\notes.txt";
    std::string Former;
    std::string TreeStart;     // the menu's first lines
    // Rows that leave Expected empty close the menu without a choice, and their settings file must
    // still equal Former afterwards.
    std::string Expected = ""; // the settings file afterwards: the former text with the new line
  } Rows[] = {
      {"a 60-character plug-ins folder, size word in bytes", true, false, false, 3,
       u"C:\\Work\\notes.txt", "", "登録 >\n"},
      {"a 60-character plug-ins folder, size word in characters", true, true, false, 3,
       u"C:\\Work\\notes.txt", "", "登録 >\n"},
      {"a selection of 100,000,000 characters", false, false, false, 100000000,
       u"C:\\Work\\notes.txt", Notes, "notes.txt #1\n"},
      {"file names with \"&\"", false, false, false, 3, u"C:\\Work\\notes.txt",
       "C:\\Work\\R&D.txt\r\nR&D\tC:\\Work\\R&D.txt\r\n", "R&&D.txt #1\nR&D #2\n"},
      {"code page 65001 and a Shift_JIS file", false, false, true, 3, u"C:\\Work\\\u30E1\u30E2.txt",
       Memo932 + "\tC:\\Work\\notes.txt\r\n" + Memo932, "\xE3\x83\xA1\xE3\x83\xA2 #1\n" /* メモ */,
       Memo932 + ".txt sel\tC:\\Work\\" + Memo932 + ".txt\r\n" + Memo932 +
           "\tC:\\Work\\notes.txt\r\n" + Memo932},
  };
  for (const auto& Row : Rows) {
    const std::string What = std::string(" (") + Row.Name + ")";
    const std::wstring Folder = Row.LongFolder ? Long : Stage.Folder();
    // The long folder is 60 characters; a host answer cut at 49 or 50 would make the plug-in
    // create a folder at that prefix, so all three are cleared before each row and later checked
    // to be absent.
    for (const size_t Cut : {size_t{49}, size_t{50}, Long.size()})
      RemoveFolder(Long.substr(0, Cut));
    EmptyFolder(Stage.Folder());
    // Long-folder rows write no settings file, so the plug-in must create an empty one in the
    // whole folder.
    if (!Row.LongFolder)
      WriteBytes(Stage.SettingsFile(), Row.Former);
    // Each wchar_t is copied into one char16_t, keeping the UTF-16 units as they are.
    Stage.Window.Answers.PlugInsFolder = std::u16string(Folder.begin(), Folder.end());
    Stage.Window.Answers.SettingSizeInCharacters = Row.SizeInCharacters;
    Stage.Window.Answers.SelectionCount = Row.SelectionLength;
    Stage.Window.Answers.Selection = u"sel";
    Stage.Window.Answers.FileName = Row.FileName;
    Stage.Window.Messages.clear();
    // Set just before the run and cleared just after it, so only this row's command sees code page
    // 65001.
    Utf8CodePage = Row.CodePage65001;
    MenuDriver Driver(Stage.Window);
    if (Row.Expected.empty())
      Driver.ClickOutside();
    else
      Driver.Click(L"登録").Click(L"ファイル名のみの登録");
    // Start is taken before Stage.Run, so the printed time spans from just before the command to
    // Driver.ShownAt.
    LARGE_INTEGER Start{}, Frequency{};
    QueryPerformanceCounter(&Start);
    QueryPerformanceFrequency(&Frequency);
    Stage.Run(Driver, {250, 100});
    Utf8CodePage = false;
    Check(Driver.Tree.starts_with(Row.TreeStart), "the menu" + What + ": " + Driver.Tree);
    if (Row.LongFolder) {
      CheckEqual(ReadBytes(Long + L"\\Marigolds_Setting.txt"), std::string(),
                 "the settings file is made in the whole folder" + What);
      for (const size_t Cut : {size_t{49}, size_t{50}})
        CheckEqual(GetFileAttributesW(Long.substr(0, Cut).c_str()), INVALID_FILE_ATTRIBUTES,
                   "nothing is made at a cut path" + What);
      for (const auto& Query : Stage.Window.Of(2134))
        Check(Query.BufferZeroed, "each answer buffer holds what the size word allows" + What);
    } else {
      CheckEqual(ReadBytes(Stage.SettingsFile()), Row.Expected.empty() ? Row.Former : Row.Expected,
                 "the settings file" + What);
    }
    // 8192 separates the rows: the 100,000,000-character selection is long, the other rows' 3 is
    // short.
    const bool LongSelection = Row.SelectionLength > 8192;
    std::vector<WPARAM> Rooms;
    for (const auto& Message : Stage.Window.Of(2094))
      Rooms.push_back(Message.WParam);
    // Two 2094 messages are expected: for a short selection WParams 0 then 3, for the long one 0
    // then 0.
    Check(Rooms == std::vector<WPARAM>{0, LongSelection ? 0u : 3u},
          "the selection is fetched only when it is short" + What);
    const size_t Entry = Driver.Tree.find(Search);
    // The search registration's line is cut out of the tree; its " grayed" suffix must match
    // LongSelection, so grayed for 100,000,000 and not for 3.
    const std::string SearchLine = Driver.Tree.substr(Entry, Driver.Tree.find('\n', Entry) - Entry);
    CheckEqual(SearchLine.ends_with(" grayed"), LongSelection,
               "the search form is offered only for a short selection" + What);
    if (LongSelection)
      Print("menu shown " +
            std::to_string((Driver.ShownAt.QuadPart - Start.QuadPart) * 1000 / Frequency.QuadPart) +
            " ms after the command started" + What);
  }
  // Rows clear these folders only at their start, so the last row's are removed here.
  for (const size_t Cut : {size_t{49}, size_t{50}, Long.size()})
    RemoveFolder(Long.substr(0, Cut));
}
