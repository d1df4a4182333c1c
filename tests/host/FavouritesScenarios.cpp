// The favourites command end to end: the real plug-in in the stand-in editor under Wine, its
// real popup read and clicked with real mouse input, the editor it starts recording its command
// line, and the settings file's bytes before and after.

#include "FavouritesSupport.h"
#include "base/Unicode.h"

using namespace host;

namespace {

// The sample: nested submenus, labels, options, a folder, a missing file, a relative path, a
// malformed line, Japanese names. C:\Work and C:\Work\notes.txt exist.
const wchar_t* const SampleText = L"C:\\Work\\notes.txt\r\n"
                                  L"Notes\tC:\\Work\\notes.txt /l 120\r\n"
                                  L"C:\\Work\r\n"
                                  L"-\r\n"
                                  L"プロジェクト\r\n"
                                  L"\tメモ\tC:\\Work\\notes.txt /ff \"検索\"\r\n"
                                  L"\t資料\r\n"
                                  L"\t\tC:\\Work\\missing.txt\r\n"
                                  L"\t\t深い\tC:\\Work\\notes.txt /l 7\r\n"
                                  L"\t\trelative\\a.txt\r\n"
                                  L"a\tb\tc\r\n";

const std::string SampleTree = "notes.txt #1\n"
                               "Notes #2\n"
                               "Folder Work #3\n"
                               "-\n"
                               "プロジェクト >\n"
                               "  メモ #6\n"
                               "  資料 >\n"
                               "    missing.txt #8 grayed\n"
                               "    深い #9\n"
                               "    relative\\a.txt #10 disabled\n"
                               "a\tb\tc #11 disabled\n"
                               "-\n"
                               "登録 >\n"
                               "  選択文字列検索指定の登録 #15 grayed\n"
                               "  行番号指定の登録 #14\n"
                               "  ファイル名のみの登録 #13\n"
                               "設定編集 #12\n"
                               "-\n"
                               "キャンセル #0\n";

} // namespace

// The menu is opened and dismissed by a click outside it, so the tree, the popup's place and the
// absence of any side effect can all be checked at once.
MARIGOLD_HOST_SCENARIO("favourites-menu", FavouritesMenu) {
  FavouritesStage Stage(Ctx, L"menu");
  Stage.WriteSettings(SampleText);
  const std::string Before = ReadBytes(Stage.SettingsFile());
  MenuDriver Driver(Stage.Window);
  Driver.ClickOutside();
  // {200, 150} is where the cursor stands when the command runs. The popup must open with its
  // top-left corner exactly there, and the cursor must not have moved.
  Stage.Run(Driver, {200, 150});
  // The tree is compared whole, so any change of caption, state, order or id fails this check.
  CheckEqual(Driver.Tree, SampleTree, "the real menu's tree, captions, states and ids");
  CheckEqual(Driver.RootWindow.left, Driver.CursorAtShow.x, "the menu's left edge is the cursor");
  CheckEqual(Driver.RootWindow.top, Driver.CursorAtShow.y, "the menu's top edge is the cursor");
  CheckEqual(Driver.CursorAtShow.x, LONG{200}, "the cursor stayed where the user had it");
  CheckEqual(ReadBytes(Stage.SettingsFile()), Before, "clicking outside writes nothing");
  // Launches(0) must return no recorded editor command line after a dismissed menu.
  CheckEqual(Stage.Launches(0).size(), size_t{0}, "clicking outside starts nothing");
}

MARIGOLD_HOST_SCENARIO("favourites-open", FavouritesOpen) {
  FavouritesStage Stage(Ctx, L"open");
  Stage.WriteSettings(SampleText);
  // The editor the plug-in starts is this executable. Each recorded command line must therefore
  // begin with its quoted path, followed by the chosen entry's arguments.
  const std::string Editor = std::string("\"").append(Utf8(OwnExecutable())).append("\"");
  const struct {
    std::vector<std::wstring> Path;
    // Arguments begin with a space and the quoted path. The options stored after the path in the
    // settings line follow unchanged, such as Notes' /l 120 and メモ's /ff "検索".
    std::string Arguments;
  } Choices[] = {
      {{L"Notes"}, " \"C:\\Work\\notes.txt\" /l 120"},
      {{L"プロジェクト", L"メモ"}, " \"C:\\Work\\notes.txt\" /ff \"検索\""},
      {{L"プロジェクト", L"資料", L"深い"}, " \"C:\\Work\\notes.txt\" /l 7"},
      {{L"Folder Work"}, " \"C:\\Work\""},
      {{L"設定編集"}, std::string(" \"").append(Utf8(Stage.SettingsFile())).append("\"")},
  };
  // Every choice shares one stage, so launches add up: the nth choice expects n recorded lines and
  // checks only the last of them.
  size_t Expected = 0;
  for (const auto& Choice : Choices) {
    MenuDriver Driver(Stage.Window);
    // Each caption opens the next submenu in turn, so 深い is reached through プロジェクト and then 資料.
    for (const auto& Caption : Choice.Path)
      Driver.Click(Caption);
    Stage.Run(Driver, {300, 120});
    const auto Lines = Stage.Launches(++Expected);
    CheckEqual(Lines.size(), Expected, "one editor started for " + Utf8(Choice.Path.back()));
    if (Lines.size() == Expected)
      CheckEqual(Lines.back(), Editor + Choice.Arguments, "the editor's command line");
  }
}

MARIGOLD_HOST_SCENARIO("favourites-register", FavouritesRegister) {
  FavouritesStage Stage(Ctx, L"register");
  // The trailing empty line and the final line break are gone after the first registration. That
  // is why Expected starts without them.
  Stage.WriteSettings(L"C:\\Work\\notes.txt\r\n-\r\n\r\n");
  Stage.Window.Answers.FileName = u"C:\\Work\\notes.txt";
  Stage.Window.Answers.Selection = u"say \"hi\"\tnow";
  Stage.Window.Answers.CaretLine = 41;
  std::string Expected = "C:\\Work\\notes.txt\r\n-";
  const struct {
    const wchar_t* Entry;
    // Every form's caption is the file name plus the selection, with the selection's tab turned
    // into a space. The search form also quotes the selection and escapes its inner quotes with
    // backslashes.
    std::string Line;
  } Forms[] = {
      {L"ファイル名のみの登録", "notes.txt say \"hi\" now\tC:\\Work\\notes.txt"},
      {L"行番号指定の登録", "notes.txt say \"hi\" now Line:42\tC:\\Work\\notes.txt /l 42"},
      {L"選択文字列検索指定の登録",
       "notes.txt say \"hi\" now\tC:\\Work\\notes.txt /ff \"say \\\"hi\\\" now\""},
  };
  for (const auto& Form : Forms) {
    MenuDriver Driver(Stage.Window);
    Driver.Click(L"登録").Click(Form.Entry);
    Stage.Run(Driver, {250, 100});
    // Each registration puts its line first, above everything registered before it.
    Expected = Form.Line + "\r\n" + Expected;
    CheckEqual(ReadBytes(Stage.SettingsFile()), Expected,
               "the settings file after " + Utf8(std::wstring(Form.Entry)));
  }
  CheckEqual(Stage.Launches(0).size(), size_t{0}, "registering starts nothing");
}

MARIGOLD_HOST_SCENARIO("favourites-cancel", FavouritesCancel) {
  FavouritesStage Stage(Ctx, L"cancel");
  Stage.WriteSettings(SampleText);
  const std::string Before = ReadBytes(Stage.SettingsFile());
  // The write time is compared as well, because rewriting the same bytes would still pass the
  // content check.
  const FILETIME Written = LastWriteTime(Stage.SettingsFile());
  MenuDriver Driver(Stage.Window);
  Driver.Click(L"キャンセル");
  Stage.Run(Driver, {200, 100});
  CheckEqual(ReadBytes(Stage.SettingsFile()), Before, "cancel writes nothing");
  const FILETIME After = LastWriteTime(Stage.SettingsFile());
  Check(CompareFileTime(&Written, &After) == 0, "cancel leaves the file untouched");
  CheckEqual(Stage.Launches(0).size(), size_t{0}, "cancel starts nothing");
}

MARIGOLD_HOST_SCENARIO("favourites-empty", FavouritesEmpty) {
  FavouritesStage Stage(Ctx, L"empty");
  // With no open file, every registering entry is expected grayed, and so is the 登録 submenu
  // itself.
  Stage.Window.Answers.FileName.clear();
  MenuDriver Driver(Stage.Window);
  Driver.ClickOutside();
  // No settings file is written beforehand, so the tree holds only the command's own entries,
  // numbered from 1.
  Stage.Run(Driver, {200, 100});
  CheckEqual(Driver.Tree,
             std::string("登録 > grayed\n  選択文字列検索指定の登録 #4 grayed\n"
                         "  行番号指定の登録 #3 grayed\n  ファイル名のみの登録 #2 grayed\n"
                         "設定編集 #1\n-\nキャンセル #0\n"),
             "no settings file: only the tail, ids 1 to 4, registering grayed without a file");
  // Running the command creates the missing settings file with zero bytes.
  CheckEqual(ReadBytes(Stage.SettingsFile()), std::string(), "an empty settings file is created");
  Check(FileExistsW(Stage.SettingsFile()), "the settings file exists");
}

MARIGOLD_HOST_SCENARIO("favourites-migration", FavouritesMigration) {
  FavouritesStage Stage(Ctx, L"migrate");
  const std::wstring Legacy = Stage.Folder() + L"\\Marigolds.ini";
  WriteBytes(Legacy, ToAnsi(L"Notes\tC:\\Work\\notes.txt\r\n旧設定\tC:\\Work"));
  // IDYES accepts the migration question, so the legacy text is taken over.
  MessageBoxAnswerer Answerer(Stage.Window.Handle(), {IDYES});
  MenuDriver Driver(Stage.Window);
  Driver.IgnoreLateFocusLoss = true;
  Driver.ClickOutside();
  Stage.Run(Driver, {200, 100});
  const auto Boxes = Answerer.Wait(2000);
  CheckEqual(Boxes.size(), size_t{1}, "the migration question appears");
  if (!Boxes.empty()) {
    CheckEqual(Boxes[0].Caption, std::wstring(L"Wickerbox Plugin 設定ファイル移行"), "its caption");
    Check(Boxes[0].QuestionIcon, "it asks with the question icon");
  }
  // rfind at position 0 is a prefix test. The two migrated entries must get ids 1 and 2 and come
  // right before the tail.
  Check(Driver.Tree.rfind("Notes #1\n旧設定 #2\n-\n登録 >", 0) == 0,
        "the menu shows the migrated favourites: " + Driver.Tree);
  // The settings file must receive the legacy ANSI bytes unchanged.
  CheckEqual(ReadBytes(Stage.SettingsFile()),
             ToAnsi(L"Notes\tC:\\Work\\notes.txt\r\n旧設定\tC:\\Work"),
             "the settings file holds the legacy text");
  Check(!FileExistsW(Legacy), "the legacy file is gone");
  Check(FileExistsW(Stage.Folder() + L"\\Marigolds_ini.bak"), "it was kept as its backup");
}

MARIGOLD_HOST_SCENARIO("favourites-save-error", FavouritesSaveError) {
  FavouritesStage Stage(Ctx, L"saveerr");
  Stage.WriteSettings(L"C:\\Work\\notes.txt");
  Stage.Window.Answers.FileName = u"C:\\Work\\notes.txt";
  const std::string Before = ReadBytes(Stage.SettingsFile());
  // Another program reads the file and lets nobody write it meanwhile.
  HANDLE Held = CreateFileW(Stage.SettingsFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The file was opened for reading with only read sharing, so any open for writing fails while
  // this handle lives. It is closed only after the box has been waited for.
  Check(Held != INVALID_HANDLE_VALUE, "the settings file is held open");
  MessageBoxAnswerer Answerer(Stage.Window.Handle(), {IDOK});
  MenuDriver Driver(Stage.Window);
  Driver.Click(L"登録").Click(L"ファイル名のみの登録");
  Stage.Run(Driver, {200, 100});
  const auto Boxes = Answerer.Wait(3000);
  CloseHandle(Held);
  CheckEqual(Boxes.size(), size_t{1}, "the error is shown in a message box");
  if (!Boxes.empty()) {
    CheckEqual(Boxes[0].Caption, std::wstring(L"Marigold"), "its caption");
    // The specified text, then on lines of their own why: another program holds the file.
    const std::wstring Specified = L"Error:SaveAnsiStringToFile\r\n" + Stage.SettingsFile();
    const std::wstring& Text = Boxes[0].Text;
    // The box is expected to hold the plain reason, an empty line, then Error:SaveAnsiStringToFile
    // and the path on a line of its own, then a line break.
    const size_t At = Text.find(L"\r\n\r\n" + Specified + L"\r\n");
    Check(At != std::wstring::npos, "the specified text after the plain words: " + Utf8(Text));
    // std::min keeps substr in range when the specified text is missing; the whole text then
    // counts as the reason.
    const std::wstring Why = Text.substr(0, std::min(At, Text.size()));
    Check(Why.find(InUiLanguage(L"ほかのプログラムが設定ファイルを開いたままにしています。",
                                L"Another program has the settings file open.")) !=
                  std::wstring::npos ||
              Why.find(InUiLanguage(L"読み取り専用", L"read-only")) != std::wstring::npos,
          "first why: the file is held by another program (" + Utf8(Why) + ")");
    Check(Boxes[0].ErrorIcon, "it shows the error icon");
  }
  CheckEqual(ReadBytes(Stage.SettingsFile()), Before, "the settings file is unchanged");
}

// A folder under the lock file's name: the registration's box names it at once, and the error,
// thrown and caught inside the plug-in, leaves the editor running. Run again with another
// plug-in's MinGW runtime loaded first: the plug-in's unwinder still finds its own tables.
static void RegisterBesideAFolderAtTheLock(const Context& Ctx, const std::wstring& Name) {
  FavouritesStage Stage(Ctx, Name);
  Stage.WriteSettings(L"C:\\Work\\notes.txt");
  // A directory takes the name the lock file needs, so the registration cannot create its lock
  // there.
  const std::wstring Lock = Stage.SettingsFile() + L".lock";
  CreateDirectoryW(Lock.c_str(), nullptr);
  MessageBoxAnswerer Answerer(Stage.Window.Handle(), {IDOK});
  MenuDriver Driver(Stage.Window);
  Driver.Click(L"登録").Click(L"ファイル名のみの登録");
  Stage.Run(Driver, {200, 100});
  const auto Boxes = Answerer.Wait(3000);
  // The folder is removed only after the box has been waited for, so the plug-in meets it for the
  // whole registration.
  RemoveDirectoryW(Lock.c_str());
  CheckEqual(Boxes.size(), size_t{1}, "the error is shown in a message box");
  if (!Boxes.empty())
    Check(Boxes[0].Text.starts_with(
              InUiLanguage(L"設定ファイルのロック用ファイル " + Lock +
                               L" の場所にフォルダー (またはリンク) がある",
                           L"A folder (or a link) lies where the settings file's lock file " +
                               Lock + L" belongs")),
          "it names the folder: " + Utf8(Boxes[0].Text));
  CheckEqual(ReadBytes(Stage.SettingsFile()), std::string("C:\\Work\\notes.txt"),
             "the settings file is unchanged");
}

MARIGOLD_HOST_SCENARIO("favourites-lock-folder", FavouritesLockFolder) {
  RegisterBesideAFolderAtTheLock(Ctx, L"lockfolder");
}

MARIGOLD_HOST_SCENARIO("favourites-beside-mingw-runtime", FavouritesBesideMingwRuntime) {
  // The runtime is loaded into this process before the plug-in runs. Its module handle must be the
  // same afterwards.
  const HMODULE Runtime = LoadLibraryW(L"libgcc_s_dw2-1.dll");
  Check(Runtime != nullptr, "another plug-in's MinGW runtime is loaded first");
  RegisterBesideAFolderAtTheLock(Ctx, L"besidemingw");
  Check(GetModuleHandleW(L"libgcc_s_dw2-1.dll") == Runtime, "it stays loaded meanwhile");
}

// Settings files saved by other editors: UTF-8 with and without a byte order mark and UTF-16
// give their captions and find their non-ANSI paths; a name outside the ANSI code page
// registers into a UTF-8 file and opens, and is refused with a box in an ANSI file.
MARIGOLD_HOST_SCENARIO("favourites-encodings", FavouritesEncodings) {
  FavouritesStage Stage(Ctx, L"encodings");
  const std::wstring Korean = L"C:\\Work\\한국어.txt";
  WriteBytes(L"C:\\Work\\メモ.txt", "x");
  WriteBytes(Korean, "x");
  const std::wstring Text = L"メモ\tC:\\Work\\メモ.txt\r\n" + Korean + L"\r\n";
  const std::wstring_view Wide = Text;
  // wchar_t holds UTF-16 units on Windows. Reading the string's units as bytes, size times
  // Utf16UnitBytes, gives the little-endian encoding that the \xFF\xFE mark introduces.
  const std::string Utf16(reinterpret_cast<const char*>(Wide.data()),
                          Wide.size() * marigold::Utf16UnitBytes);
  const struct {
    const char* Name;
    std::string Bytes;
  } Files[] = {
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + Utf8(Text)},
      {"UTF-8", Utf8(Text)},
      {"UTF-16 LE", "\xFF\xFE" + Utf16},
  };
  for (const auto& File : Files) {
    WriteBytes(Stage.SettingsFile(), File.Bytes);
    MenuDriver Driver(Stage.Window);
    Driver.ClickOutside();
    Stage.Run(Driver, {200, 150});
    // Only the part before the first separator is compared. The Korean line has no caption, so it
    // is shown by its file name.
    CheckEqual(Driver.Tree.substr(0, Driver.Tree.find("-\n")),
               std::string("メモ #1\n한국어.txt #2\n"),
               std::string("captions and states of a ") + File.Name + " file");
  }

  // The open file's name lies outside the ANSI code page. The settings file is UTF-8 without a
  // mark and holds a single Japanese path.
  Stage.Window.Answers.FileName = u"C:\\Work\\한국어.txt";
  WriteBytes(Stage.SettingsFile(), Utf8(L"C:\\Work\\メモ.txt"));
  MenuDriver Register(Stage.Window);
  Register.Click(L"登録").Click(L"ファイル名のみの登録");
  Stage.Run(Register, {250, 100});
  // The new line goes on top in UTF-8, and no byte order mark is added.
  CheckEqual(ReadBytes(Stage.SettingsFile()),
             Utf8(L"한국어.txt\t" + Korean + L"\r\nC:\\Work\\メモ.txt"),
             "the Korean name is registered into the UTF-8 file");
  MenuDriver Open(Stage.Window);
  Open.Click(L"한국어.txt");
  Stage.Run(Open, {250, 100});
  // Exactly one launch is expected, and its command line must end with the Korean path in quotes.
  const auto Lines = Stage.Launches(1);
  Check(Lines.size() == 1 && Lines[0].ends_with(" \"" + Utf8(Korean) + "\""), "and it opens");

  // WriteSettings gives the ANSI file here. The open file is still the Korean one, so this
  // registration must be refused.
  Stage.WriteSettings(L"C:\\Work\\notes.txt");
  const std::string Before = ReadBytes(Stage.SettingsFile());
  MessageBoxAnswerer Answerer(Stage.Window.Handle(), {IDOK});
  MenuDriver Refused(Stage.Window);
  Refused.Click(L"登録").Click(L"ファイル名のみの登録");
  Stage.Run(Refused, {250, 100});
  const auto Boxes = Answerer.Wait(3000);
  CheckEqual(Boxes.size(), size_t{1}, "an ANSI file refuses the name with a message box");
  if (!Boxes.empty()) {
    CheckEqual(Boxes[0].Caption, std::wstring(L"Marigold"), "its caption");
    // The box must name the file and mention UTF-8.
    Check(Boxes[0].Text.find(Korean) != std::wstring::npos &&
              Boxes[0].Text.find(L"UTF-8") != std::wstring::npos,
          "it names the file and the way out");
  }
  CheckEqual(ReadBytes(Stage.SettingsFile()), Before, "and writes nothing");
}

// The user saves the settings file in another editor while the menu is open: the registration
// adds its line to what is on disk then, not to the copy the menu was built from.
MARIGOLD_HOST_SCENARIO("favourites-meanwhile", FavouritesMeanwhile) {
  FavouritesStage Stage(Ctx, L"meanwhile");
  Stage.WriteSettings(L"C:\\Work\\notes.txt");
  MenuDriver Driver(Stage.Window);
  // Then runs after the 登録 submenu opens and before its entry is clicked, so the file on disk
  // changes while the menu is up.
  Driver.Click(L"登録")
      .Then([&] { Stage.WriteSettings(L"C:\\Work\r\nC:\\Work\\notes.txt"); })
      .Click(L"ファイル名のみの登録");
  Stage.Run(Driver, {250, 100});
  // The registration's line must sit above the two rewritten lines, which shows the file was read
  // again after the click.
  CheckEqual(ReadBytes(Stage.SettingsFile()),
             std::string("notes.txt\tC:\\Work\\notes.txt\r\nC:\\Work\r\nC:\\Work\\notes.txt"),
             "the line saved meanwhile stays");
}

// A settings file that is a symbolic link (into a synced folder, say) stays a link; the file it
// leads to gets the new line. Where this Wine makes no links, there is nothing to check.
MARIGOLD_HOST_SCENARIO("favourites-link", FavouritesLink) {
  FavouritesStage Stage(Ctx, L"link");
  const std::wstring Synced = L"C:\\MgE2E\\synced.txt";
  WriteBytes(Synced, "C:\\Work\\notes.txt");
  // The settings file is deleted first so that the link can take its name.
  DeleteFileW(Stage.SettingsFile().c_str());
  const bool Made = CreateSymbolicLinkW(Stage.SettingsFile().c_str(), Synced.c_str(), 0);
  const DWORD Attributes = GetFileAttributesW(Stage.SettingsFile().c_str());
  // If the link was not made, is not seen as a reparse point, or does not lead to the synced text,
  // the scenario passes with a note and checks nothing.
  if (!Made || Attributes == INVALID_FILE_ATTRIBUTES ||
      !(Attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
      ReadBytes(Stage.SettingsFile()) != "C:\\Work\\notes.txt") {
    Print("favourites-link: this Wine shows no usable symbolic link; nothing to check");
    Check(true, "no links here");
    return;
  }
  MenuDriver Driver(Stage.Window);
  Driver.Click(L"登録").Click(L"ファイル名のみの登録");
  Stage.Run(Driver, {250, 100});
  // A rewrite that replaced the link with a plain file would lose the reparse attribute and leave
  // Synced without the new line.
  Check(GetFileAttributesW(Stage.SettingsFile().c_str()) & FILE_ATTRIBUTE_REPARSE_POINT,
        "the settings file is still a link");
  CheckEqual(ReadBytes(Synced),
             std::string("notes.txt\tC:\\Work\\notes.txt\r\nC:\\Work\\notes.txt"),
             "the link's target has the new line");
}
