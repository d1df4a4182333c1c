// A registration into a settings file of arbitrary bytes with an arbitrary selection, of a file
// whose name holds "%", spaces and backslashes: the file afterwards is its byte order mark, the
// new line and the former bytes trimmed at the end, or, for a name the file cannot hold,
// unchanged; the new line, chosen, gives the editor that same file and the line's options,
// whatever variables its name seems to hold.
#include "TextFuzzInput.h"
#include "lib/FileNameUnit.h"
#include "lib/FileUnit.h"
#include "lib/TextEncoding.h"
#include "platform/standin/FilesStandIn.h"
#include "platform/standin/ShellStandIn.h"
#include "platform/standin/StandIn.h"
#include "plugin/FavouritesCommand.h"
#include "plugin/FavouritesMenu.h"
#include "plugin/PluginFileAccessUnit.h"
#include "plugin/plugin.h"
#include "text/StringRecordList.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace marigold::plugin;
namespace standin = platform::standin;

namespace {

const std::u16string Settings = u"C:\\Editor\\PlugIns\\Marigolds_Setting.txt";

// A drive root of this process's own, with the plug-ins folder beside the stand-in editor;
// removed when the process ends.
struct DriveRoot {
  std::filesystem::path Root =
      std::filesystem::temp_directory_path() / ("marigold-fuzz-" + std::to_string(getpid()));
  DriveRoot() {
    std::filesystem::create_directories(Root / "C" / "Editor" / "PlugIns");
    standin::SetDriveRoot(Root.string());
  }
  ~DriveRoot() {
    std::error_code Ignored;
    std::filesystem::remove_all(Root, Ignored);
  }
};

const std::string& Native() {
  static const DriveRoot Drive;
  static const std::string Path = standin::NativePath(Settings);
  return Path;
}

// C:\src\ and one to three folder or file names of "%", spaces, letters and dots (no dot first),
// each ending in "_" as Windows takes a name; X and DRIVE are set, so "%X%" and "%DRIVE%" would
// expand.
std::u16string ActiveFileName(FuzzedDataProvider& In) {
  static constexpr std::u16string_view Units = u"%% %X.DRIVEa\\";
  std::u16string Name = u"C:\\src\\";
  const size_t Length = In.ConsumeIntegralInRange<size_t>(0, 24);
  for (size_t I = 0; I < Length; ++I) {
    const char16_t C = Units[In.ConsumeIntegralInRange<size_t>(0, Units.size() - 1)];
    if (C == u'\\' && (Name.ends_with(u'\\') || Name.ends_with(u' ')))
      continue;
    if (C == u'.' && Name.ends_with(u'\\'))
      continue; // a name that starts with a dot is no valid path of a favourite
    if (C == u'\\')
      Name += u'_';
    Name += C;
  }
  if (Name.ends_with(u'\\'))
    Name.pop_back();
  return Name + u"_";
}

bool IsBlank(std::string_view Unit, marigold::TextEncoding Encoding) {
  if (Unit.size() == 1)
    return static_cast<uint8_t>(Unit[0]) < 33;
  const bool Little = Encoding == marigold::TextEncoding::Utf16Le;
  return Unit[Little ? 1 : 0] == 0 && static_cast<uint8_t>(Unit[Little ? 0 : 1]) < 33;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  FuzzedDataProvider In(Data, Size);
  const std::u16string Active = ActiveFileName(In);
  const auto Form = static_cast<RegisterForm>(In.ConsumeIntegralInRange<int>(0, 2));
  std::u16string Selection = textfuzz::Text(In, 40);
  const std::string Former = In.ConsumeRemainingBytesAsString();
  const std::string& Path = Native();
  std::ofstream(Path, std::ios::binary | std::ios::trunc) << Former;
  standin::SetEnvironmentValue(u"X", u"C:\\Editor");
  standin::SetEnvironmentValue(u"DRIVE", u"C:\\");
  // Each input starts from no C:\src: an earlier one that returned early may have left a file
  // where this one needs a folder.
  std::filesystem::remove_all(standin::NativePath(u"C:\\src"));
  const std::filesystem::path ActiveNative = standin::NativePath(Active);
  std::filesystem::create_directories(ActiveNative.parent_path());
  std::ofstream(ActiveNative).put('x');
  standin::SetHostHandler(
      [&](platform::WindowHandle, uint32_t Message, uintptr_t WParam, intptr_t LParam) -> intptr_t {
        auto* Buffer = reinterpret_cast<char16_t*>(LParam);
        if (Message == HostMessageActiveFile)
          std::copy(Active.begin(), Active.end(), Buffer);
        else if (Message == HostMessageSelectedText) {
          if (WParam == 0)
            return static_cast<intptr_t>(Selection.size());
          std::copy(Selection.begin(), Selection.end(), Buffer);
        }
        return 0;
      });
  RegisterActiveFile(MakeCommandContext(nullptr), Active, Selection, Form);
  std::ifstream Stream(Path, std::ios::binary);
  const std::string After{std::istreambuf_iterator<char>(Stream), {}};

  const auto Encoding = marigold::DetectTextEncoding(Former);
  const std::string Mark(marigold::ByteOrderMark(Encoding));
  const size_t Unit =
      Encoding == marigold::TextEncoding::Utf16Le || Encoding == marigold::TextEncoding::Utf16Be
          ? 2
          : 1;
  std::string_view Body = std::string_view(Former).substr(Mark.size());
  if (Unit == 2)
    Body.remove_suffix(Body.size() % 2);
  while (Body.size() >= Unit && IsBlank(Body.substr(Body.size() - Unit), Encoding))
    Body.remove_suffix(Unit);
  if (After == Former)
    return 0; // refused: a name or selection the file's encoding cannot hold
  if (!After.starts_with(Mark) || !After.ends_with(Body))
    std::abort();
  const std::u16string Text = marigold::DecodeText(After, Encoding);
  // The line is trimmed as a whole: a name's leading blanks are not in its caption.
  if (!Text.starts_with(TrimBlanksAndControls(marigold::ExtractFileName(Active))))
    std::abort();
  // Chosen from the menu: the editor is started on the registered file, with the line's options.
  marigold::TCommonStringRecordList Lines;
  Lines.SetText(Text);
  const TFavouriteLine Line = ParseFavouriteLine(TrimBlanksAndControls(Lines.GetItem(0)));
  const size_t Before = standin::StartedProcesses().size();
  OpenFavourite(Lines, 0);
  const std::u16string Options = Form == RegisterForm::Search
                                     ? u"ff " + QuoteSearchText(CleanSelection(Selection))
                                 : Form == RegisterForm::FileOnly ? u""
                                                                  : u"l 1";
  if (Line.Options != Options || standin::StartedProcesses().size() != Before + 1)
    std::abort();
  const std::u16string& Started = standin::StartedProcesses().back();
  const std::u16string Expected =
      u"\"" + Active + u"\"" + (Options.empty() ? u"" : u" /" + Options);
  if (!Started.ends_with(u" " + Expected))
    std::abort();
  std::filesystem::remove_all(standin::NativePath(u"C:\\src"));
  return 0;
}
