// The main job's show: the plug-in inside the stand-in editor, answering everything it is
// asked. "demo" runs every part registered as "demo-<n>-<name>", in name order, so a later
// part (the favourites menu) is one more file with one more MARIGOLD_HOST_SCENARIO.

#include "StandInEditor.h"

#include "MarigoldVersion.h"

using namespace host;

namespace {

// The bitmap as text: '#' for the star, '.' for the grey background.
void PrintBitmap(HMODULE Module, int Id) {
  // Resource type 2 is RT_BITMAP. The code reads the data as a 40-byte BITMAPINFOHEADER followed
  // by 16×16 pixels of 3 bytes each (16·16·3 = 768). Shorter data prints a note instead of being
  // read past its end.
  HRSRC Found = FindResourceW(Module, MAKEINTRESOURCEW(Id), MAKEINTRESOURCEW(2));
  if (!Found || SizeofResource(Module, Found) < 40 + 768) {
    Print("  (bitmap missing)");
    return;
  }
  const auto* Pixels = static_cast<const BYTE*>(LockResource(LoadResource(Module, Found))) + 40;
  // Bitmap rows are stored bottom-up, so row 15 prints first as the top line. A row is 48 bytes,
  // already a multiple of 4, so there is no row padding.
  for (int Row = 15; Row >= 0; --Row) {
    std::string Line = "    ";
    for (int X = 0; X < 16; ++X) {
      const BYTE* P = Pixels + (Row * 16 + X) * 3;
      // Pixel bytes are blue, green, red, so 192/192/192 in all three is the grey background.
      Line += P[0] == 192 && P[1] == 192 && P[2] == 192 ? ". " : "# ";
    }
    Print(Line);
  }
}

std::string Quoted(const std::string& Text) {
  return "\"" + Text + "\"";
}

} // namespace

MARIGOLD_HOST_SCENARIO("demo-1-frame", DemoFrame) {
  EditorWindow Window;
  PlugIn Plug(Ctx.PlugInPath);
  Check(Plug.Complete(), "the plug-in loads with its seven exports");
  if (!Plug.Complete())
    return;
  const HWND W = Window.Handle();
  // Paths are compared case-insensitively. If they match, the loaded DLL is the shipped one and
  // the data-file section at the end is skipped.
  const bool RunsShipped = lstrcmpiW(Ctx.PlugInPath.c_str(), Ctx.ShippedPath.c_str()) == 0;
  const std::string Bits = std::to_string(sizeof(void*) * 8) + "-bit";
  Print("Marigold.dll loaded by the " + Bits + " stand-in editor: " + Utf8(Ctx.PlugInPath) +
        (RunsShipped ? " (the shipped DLL itself)"
                     : " (the " + Bits + " twin, built from the same sources)"));

  char Buffer[64] = {};
  // PlugInProc writes the name into Buffer, at most sizeof(Buffer) bytes, and returns its answer,
  // which is printed as is.
  LRESULT Length = Plug.PlugInProc(W, 2306, sizeof(Buffer), reinterpret_cast<LPARAM>(Buffer));
  Print("  name     PlugInProc(2306)  " + Quoted(Buffer) + ", answer " + std::to_string(Length));
  Check(std::string(Buffer) == "Marigold", "name");
  Length = Plug.PlugInProc(W, 2308, sizeof(Buffer), reinterpret_cast<LPARAM>(Buffer));
  Print("  version  PlugInProc(2308)  " + Quoted(Buffer) + ", answer " + std::to_string(Length));
  Check(std::string(Buffer) == "Version " MARIGOLD_VERSION_TEXT, "version");
  Print("  PlugInProc(2310) answers " + std::to_string(Plug.PlugInProc(W, 2310, 0, 0)) +
        "; an unknown code (2309) answers " + std::to_string(Plug.PlugInProc(W, 2309, 0, 0)));

  const int MenuId = Plug.GetMenuTextID();
  const int StatusId = Plug.GetStatusMessageID();
  const int BitmapId = Plug.GetBitmapID();
  const std::wstring Menu = LoadText(Plug.Module(), static_cast<UINT>(MenuId));
  std::string Status = Utf8(LoadText(Plug.Module(), static_cast<UINT>(StatusId)));
  Print("  menu text    GetMenuTextID() = " + std::to_string(MenuId) + ": " + Quoted(Utf8(Menu)));
  // Line breaks in the status text become a literal \n so the text prints on one line.
  for (size_t At; (At = Status.find('\n')) != std::string::npos;)
    Status.replace(At, 1, "\\n");
  Print("  status text  GetStatusMessageID() = " + std::to_string(StatusId) + ": " +
        Quoted(Status));
  Check(Menu == L"Marigold", "menu text");
  Print("  bitmap       GetBitmapID() = " + std::to_string(BitmapId) + ":");
  PrintBitmap(Plug.Module(), BitmapId);
  Print("  QueryStatus  answers " + std::to_string(Plug.QueryStatus(W, nullptr)));

  Plug.OnEvents(W, 0x440, 5);
  const auto Events = Window.Of(2050);
  Print("  OnEvents(0x440, 5): the editor received " +
        (Events.empty() ? std::string("nothing")
                        : "message 2050 with wParam " +
                              std::to_string(static_cast<int32_t>(Events.back().WParam))));
  Check(Events.size() == 1, "OnEvents sends 2050");

  {
    TempFolder Plugins;
    // The plug-ins folder answer points at an empty temporary folder, which is removed when this
    // block ends.
    Window.Answers.PlugInsFolder = std::u16string(Plugins.Path().begin(), Plugins.Path().end());
    // The dismisser closes the menu so that OnCommand, which waits on it, returns. Empty captions
    // are shown as "---".
    MenuDismisser Menus(Window);
    Plug.OnCommand(W);
    std::string Captions;
    for (const auto& Caption : Menus.RootCaptions)
      Captions += (Captions.empty() ? "" : " | ") + (Caption.empty() ? "---" : Utf8(Caption));
    Print("  OnCommand(editor window) showed its menu (" + Captions +
          ") and returned when the stand-in dismissed it");
    Check(Menus.Dismissed > 0, "OnCommand shows its menu");
  }

  // The answerer clicks No on the box that 2311 raises. Wait hands back each box it answered, so
  // one box is expected.
  MessageBoxAnswerer Answerer(W, {IDNO});
  const LRESULT Uninstall = Plug.PlugInProc(W, 2311, 0, 0);
  const auto Seen = Answerer.Wait(2000);
  Check(Seen.size() == 1, "the uninstall question appears");
  if (!Seen.empty())
    Print("  PlugInProc(2311) asked " + Quoted(Utf8(Seen[0].Text)) + " (caption " +
          Quoted(Utf8(Seen[0].Caption)) + ", buttons Yes/No); the stand-in clicked No; answer " +
          std::to_string(Uninstall));

  // The rest runs only when a separate shipped DLL is named and it is not the DLL already loaded.
  if (Ctx.ShippedPath.empty() || RunsShipped)
    return;
  // Loaded as a data file, the DLL runs no code, so the 64-bit process can still read a 32-bit
  // DLL's resources.
  HMODULE Shipped = LoadLibraryExW(Ctx.ShippedPath.c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  Check(Shipped != nullptr, "the shipped DLL reads as a data file");
  if (!Shipped)
    return;
  std::string ShippedStatus = Utf8(LoadText(Shipped, 2));
  for (size_t At; (At = ShippedStatus.find('\n')) != std::string::npos;)
    ShippedStatus.replace(At, 1, "\\n");
  DWORD Ignored = 0;
  // A zero size leaves Block empty and Version stays "(none)".
  std::vector<BYTE> Block(GetFileVersionInfoSizeW(Ctx.ShippedPath.c_str(), &Ignored));
  std::string Version = "(none)";
  void* Value = nullptr;
  UINT Size = 0;
  // Only the FileVersion under this one language and code-page key is read. A DLL without it keeps
  // "(none)".
  if (!Block.empty() &&
      GetFileVersionInfoW(Ctx.ShippedPath.c_str(), 0, static_cast<DWORD>(Block.size()),
                          Block.data()) &&
      VerQueryValueW(Block.data(), L"\\StringFileInfo\\041104B0\\FileVersion", &Value, &Size) &&
      Size > 0)
    Version = Utf8(std::wstring_view(static_cast<const wchar_t*>(Value), Size - 1));
  Print("Shipped 32-bit DLL " + Utf8(Ctx.ShippedPath) + " (read as data by the 64-bit stand-in)");
  Print("  file version " + Quoted(Version) + ", string 1 " + Quoted(Utf8(LoadText(Shipped, 1))) +
        ", string 2 " + Quoted(ShippedStatus));
  FreeLibrary(Shipped);
}

MARIGOLD_HOST_SCENARIO("demo", Demo) {
  // The name "demo" lacks the "demo-" prefix, so this loop never calls itself.
  for (const auto& [Name, Function] : RegisteredScenarios())
    if (Name.rfind("demo-", 0) == 0)
      Function(Ctx);
}
