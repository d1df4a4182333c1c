// The demo's part for the finder box: the menu opened from a key, a character typed in it, and
// the box with the rest of the query, photographed for the guide as finder.png.

#include "FavouritesSupport.h"
#include "FinderDriver.h"

#include <algorithm>

using namespace host;

namespace {

// The guide's example of the finder (⇥ a TAB there). The old report does not exist.
const wchar_t* const FinderSettings = L"仕事\r\n"
                                      L"\t報告書\r\n"
                                      L"\t\t月報\tC:\\Work\\docs\\monthly.xlsx\r\n"
                                      L"\t\t週報\tC:\\Work\\docs\\weekly.xlsx\r\n"
                                      L"\t\t旧報告\tC:\\Work\\old\\report.txt\r\n"
                                      L"\t議事録 120行目\tC:\\Work\\minutes.txt /l 120\r\n"
                                      L"ﾚﾎﾟｰﾄ 5月\tC:\\Work\\report-may.txt\r\n"
                                      L"Reading list\tC:\\Work\\reading.txt\r\n";

// The box, for the demo script to cut out of the screen.
void PhotographBox(const std::wstring& Name) {
  wchar_t Folder[MAX_PATH + 1] = {};
  const HWND Box = FindFinderBox();
  if (!Box || !GetEnvironmentVariableW(L"MARIGOLD_SCREENSHOT_DIR", Folder, MAX_PATH))
    return;
  // The box alone, its own frame the picture's edge: beyond the editor window the screen is black.
  RECT Crop{};
  GetWindowRect(Box, &Crop);
  WriteBytes(std::wstring(Folder) + L"\\" + Name + L".geometry",
             "crop " + std::to_string(Crop.right - Crop.left) + " " +
                 std::to_string(Crop.bottom - Crop.top) + " " + std::to_string(Crop.left) + " " +
                 std::to_string(Crop.top) + "\n");
  RequestScreenshot(Name);
}

} // namespace

MARIGOLD_HOST_SCENARIO("demo-3-finder", DemoFinder) {
  FavouritesStage Stage(Ctx, L"demo-finder");
  CreateDirectoryW(L"C:\\Work\\docs", nullptr);
  for (const wchar_t* File :
       {L"C:\\Work\\docs\\monthly.xlsx", L"C:\\Work\\docs\\weekly.xlsx", L"C:\\Work\\minutes.txt",
        L"C:\\Work\\report-may.txt", L"C:\\Work\\reading.txt"})
    if (!FileExistsW(File))
      WriteBytes(File, "text\r\n");
  Stage.WriteSettings(FinderSettings);
  SetWindowTextW(Stage.Window.Handle(), L"main.c - エディター");

  Print("");
  Print("The finder box: typed in the open menu, it lists the whole tree. Settings file:");
  const std::string Tree = ReadableTree(Utf8(std::wstring(FinderSettings)));
  for (size_t At = 0; At < Tree.size();) {
    const size_t End = std::min(Tree.find('\n', At), Tree.size());
    Print("  | " + Tree.substr(At, End - At));
    At = End + 1;
  }
  const struct {
    const wchar_t *InMenu, *InBox;
    const wchar_t* Photo;
  } Queries[] = {{L"報", L"", L"finder"}, {L"れ", L"ぽ", nullptr}, {L"R", L"EP", nullptr}};
  for (const auto& Query : Queries) {
    MenuDriver Menu(Stage.Window);
    Menu.Type(Query.InMenu);
    FinderDriver Box;
    if (*Query.InBox)
      Box.Type(Query.InBox);
    Box.Read();
    if (Query.Photo)
      Box.Then([&] { PhotographBox(Query.Photo); });
    Box.Key(VK_ESCAPE);
    Stage.Run(Menu, {380, 160});
    Print("Typed " + Utf8(std::wstring(Query.InMenu) + Query.InBox) + ": the box lists");
    for (const auto& Row : Box.Rows)
      Print("  " + Utf8(Row));
    Check(Box.Shown && Box.Failure.empty(), "the box is shown and closed with Esc: " + Box.Failure);
  }
  Check(Stage.Launches(0).empty(), "Esc starts nothing");
}
