// marigold-check [FILE] [--json | --lines] [--network] [--lang ja|en], --help, --version: the
// favourites menu a settings file makes, and why each line does what it does. Exit status 0 without
// a warning, 1 with one, 2 when the file cannot be read or the command line is wrong. Started from
// Explorer (a double-click, or a file dropped on it), it keeps its window open after the report
// until a key is pressed. --history lists the file's earlier versions; --restore N [--yes] puts
// one back (exit status 1 when the user does not agree).

#include "CheckReport.h"

#include "base/TextFormat.h"
#include "base/Unicode.h"
#include "lib/FileUnit.h"
#include "platform/Console.h"
#include "platform/ConsolePaths.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "plugin/PluginFileAccessUnit.h"
#include "plugin/PluginLibrary.h"

#include <exception>
#include <variant>

using namespace marigold;
using namespace marigold::check;

namespace {

struct Options {
  std::u16string File;
  bool Json = false;
  bool Lines = false;   // one "FILE:LINE: kind: message" line each, for editors that jump to them
  bool Network = false; // look up the paths on servers of a FILE given
  bool Help = false;
  bool Version = false;
  bool History = false;
  std::optional<std::u16string> Restore; // the number as given
  bool Yes = false;
  Language Lang = Language::English;
  std::optional<Text> Error; // the first thing wrong, with Argument
  std::u16string Argument;
};

Options ReadOptions(const std::vector<std::u16string>& Arguments) {
  Options O;
  O.Lang = platform::UserLanguageIsJapanese() ? Language::Japanese : Language::English;
  const auto Wrong = [&O](Text Error, std::u16string Argument) {
    if (!O.Error) {
      O.Error = Error;
      O.Argument = std::move(Argument);
    }
  };
  bool OptionsEnded = false;
  for (size_t I = 0; I < Arguments.size(); ++I) {
    const std::u16string& A = Arguments[I];
    if (OptionsEnded || A.size() < 2 || !A.starts_with(u'-')) {
      if (O.File.empty())
        O.File = A;
      else
        Wrong(Text::SecondFile, A);
    } else if (A == u"--lang" || A.starts_with(u"--lang=")) {
      const std::u16string L = A.size() > 6               ? A.substr(7)
                               : I + 1 < Arguments.size() ? Arguments[++I]
                                                          : std::u16string();
      if (L == u"ja" || L == u"en")
        O.Lang = L == u"ja" ? Language::Japanese : Language::English;
      else
        Wrong(Text::LanguageValue, L);
    } else if (A == u"--json") {
      O.Json = true;
    } else if (A == u"--lines") {
      O.Lines = true;
    } else if (A == u"--network") {
      O.Network = true;
    } else if (A == u"--history") {
      O.History = true;
    } else if (A == u"--restore" || A.starts_with(u"--restore=")) {
      O.Restore = A.size() > 9               ? A.substr(10)
                  : I + 1 < Arguments.size() ? Arguments[++I]
                                             : std::u16string();
    } else if (A == u"--yes") {
      O.Yes = true;
    } else if (A == u"--help" || A == u"-h") {
      O.Help = true;
    } else if (A == u"--version") {
      O.Version = true;
    } else if (A == u"--") {
      OptionsEnded = true;
    } else {
      Wrong(Text::UnknownOption, A);
    }
  }
  return O;
}

void Say(std::u16string_view Text, bool ToErrors = true) {
  platform::WriteStandard(Text, ToErrors);
}

// Why the settings file cannot be read, in the user's words: the system's reason, or the limits
// of the plug-in's own reader where the system gave none.
std::u16string CannotReadReason(std::error_code Error, Language Lang) {
  if (!Error)
    return check::Say(Text::BeyondLimits, Lang);
  std::u16string Reason = platform::SystemReason(Error);
  if (Reason.empty())
    Reason = u"error " + Decimal(Error.value());
  return Reason;
}

// The settings file's bytes as the plug-in reads them, or why it cannot be read.
std::variant<std::string, std::error_code> ReadSettings(std::u16string_view Path) {
  try {
    return LoadAnsiStringFromFile(Path);
  } catch (const Exception& Error) {
    return Error.Code();
  }
}

bool IsFolder(std::u16string_view Path) {
  const auto Attributes = platform::FileAttributes(Path);
  return Attributes && (*Attributes & platform::AttributeDirectory);
}

// The number of a version as --restore takes it: 1 to Count.
std::optional<size_t> VersionNumber(std::u16string_view Given, size_t Count) {
  size_t N = 0;
  for (const char16_t C : Given) {
    if (C < u'0' || C > u'9' || N > Count)
      return std::nullopt;
    N = N * 10 + static_cast<size_t>(C - u'0');
  }
  if (Given.empty() || N == 0 || N > Count)
    return std::nullopt;
  return N;
}

std::u16string WhyWords(const TVersion& V, Language Lang) {
  return check::Say(
      static_cast<Text>(static_cast<size_t>(Text::WhyRegistration) + static_cast<size_t>(V.Why)),
      Lang);
}

// --history and --restore: the versions of Path kept in the plug-in's own folder.
int RunVersions(const Options& O, std::u16string_view Label, std::u16string_view Path,
                std::string_view Current) {
  const Language Lang = O.Lang;
  const std::vector<TVersion> Versions = ListVersions(Path, plugin::GetSaveCopyFolder());
  std::vector<HistoryEntry> Entries;
  for (const TVersion& V : Versions) {
    LineChanges Changes;
    try {
      Changes = CompareLines(Current, LoadAnsiStringFromFile(V.Path));
    } catch (const Exception&) {
      // A version that cannot be read now is still listed; its restore says why.
    }
    Entries.push_back({V, Changes});
  }
  if (!O.Restore) {
    Say(FormatHistory(Entries, Label, VersionsFolder(Path, plugin::GetSaveCopyFolder()), Lang),
        /*ToErrors=*/false);
    if (Current.size() > VersionFileLimit)
      Say(check::Say(Text::NotKeptTooLarge, Lang) + u"\n", /*ToErrors=*/false);
    return 0;
  }
  const auto N = VersionNumber(*O.Restore, Entries.size());
  if (!N) {
    Say(u"marigold-check: " +
        check::Say(Text::RestoreNumber, Lang,
                   {Visible(*O.Restore), Decimal(static_cast<int64_t>(Entries.size()))}) +
        u"\n");
    return 2;
  }
  const HistoryEntry& Chosen = Entries[*N - 1];
  const std::u16string Number = Decimal(static_cast<int64_t>(*N));
  if (!O.Yes) {
    Say(check::Say(Text::RestoreQuestion, Lang,
                   {Number, VersionTime(Chosen.Version), WhyWords(Chosen.Version, Lang),
                    u"−" + Decimal(static_cast<int64_t>(Chosen.Changes.Removed)) + u" +" +
                        Decimal(static_cast<int64_t>(Chosen.Changes.Added)),
                    Visible(Label)}),
        /*ToErrors=*/false);
    const auto Answer = platform::ReadAnswer();
    const bool Agreed = Answer && (*Answer == u"y" || *Answer == u"Y" || *Answer == u"yes" ||
                                   *Answer == u"Yes" || *Answer == u"YES");
    if (!Agreed) {
      Say((Answer ? u"" : u"\n") + check::Say(Text::RestoreDeclined, Lang) + u"\n",
          /*ToErrors=*/false);
      return 1;
    }
  }
  const TKeepResult Kept = plugin::RestoreSettingsVersion(Path, Chosen.Version.Path);
  if (Kept.Outcome == TKeepResult::Failed || Kept.Outcome == TKeepResult::TooLarge)
    Say(check::Say(Text::RestoreNotKept, Lang,
                   {Kept.Outcome == TKeepResult::TooLarge ? check::Say(Text::NotKeptTooLarge, Lang)
                                                          : CannotReadReason(Kept.Error, Lang)}) +
        u"\n");
  Say(check::Say(Text::Restored, Lang, {Number, Visible(Label)}) + u"\n", /*ToErrors=*/false);
  return 0;
}

int Run(const Options& O) {
  const Language Lang = O.Lang;
  if (O.Error) {
    Say(u"marigold-check: " + check::Say(*O.Error, Lang, {O.Argument}) + u"\n" +
        check::Say(Text::Usage, Lang));
    return 2;
  }
  if (O.Help) {
    Say(check::Say(Text::Usage, Lang), /*ToErrors=*/false);
    return 0;
  }
  if (O.Version) {
    std::string_view Number = plugin::PlugInVersion;
    Number.remove_prefix(std::min(Number.find_first_of("0123456789"), Number.size()));
    Say(u"marigold-check " + FromUtf8(Number) + u"\n",
        /*ToErrors=*/false);
    return 0;
  }
  std::u16string Label = O.File, Path;
  if (!O.File.empty()) {
    Path = platform::ArgumentPath(O.File);
  } else {
    // No host: the query sent to no window reaches nobody and answers nothing, so the plug-in's
    // own rules apply as without a "PlugInsFolder" setting, with this program's executable in
    // the editor's place.
    Label = Path = plugin::GetSettingsFileName(nullptr);
  }
  // A folder dropped on the program is no settings file: the system's "access denied" for it
  // would send the user looking at permissions.
  if (IsFolder(Path)) {
    Say(check::Say(Text::FolderGiven, Lang, {Visible(Label)}) + u"\n");
    return 2;
  }
  const auto Bytes = ReadSettings(Path);
  // A settings file gone by mistake is what a restore is for.
  if (O.History || O.Restore) {
    const auto* Error = std::get_if<std::error_code>(&Bytes);
    if (!Error || platform::IsAbsent(*Error))
      return RunVersions(O, Label, Path, Error ? std::string() : std::get<std::string>(Bytes));
  }
  if (const auto* Error = std::get_if<std::error_code>(&Bytes)) {
    // Started where no editor is (the unpacked zip), there is no settings file to find.
    if (O.File.empty() && platform::IsAbsent(*Error))
      Say(check::Say(Text::NoSettingsHere, Lang, {Visible(Label)}) + u"\n");
    else
      Say(check::Say(Text::CannotRead, Lang, {Visible(Label), CannotReadReason(*Error, Lang)}) +
          u"\n");
    return 2;
  }
  if (O.File.empty())
    Say(check::Say(Text::NoFileGiven, Lang, {Label}) + u"\n");
  // A file given may come from anywhere: its servers are contacted only when asked for. The
  // plug-in's own file names the servers its user chose.
  Report R = CheckSettings(std::get<std::string>(Bytes), platform::WindowsFolderOf(Path),
                           plugin::LookupClock::now() + plugin::LookupDeadline,
                           O.Network || O.File.empty());
  CheckCopies(R, Path, plugin::GetSaveCopyFolder());
  Say(O.Json    ? FormatJson(R, Label, Lang)
      : O.Lines ? FormatLines(R, Label, Lang)
                : FormatText(R, Label, Lang),
      /*ToErrors=*/false);
  return ExitStatus(R);
}

} // namespace

int main(int argc, char** argv) {
  // Started from Explorer, the window would close with the report: it stays until a key.
  const bool OwnWindow = platform::ConsoleIsOwnWindow();
  int Status = 2;
  Language Lang = Language::English;
  try {
    platform::PrepareConsolePaths();
    const Options O = ReadOptions(platform::ProgramArguments(argc, argv));
    Lang = O.Lang;
    Status = Run(O);
  } catch (const std::exception& Error) {
    Say(u"marigold-check: error: " + FromUtf8(Error.what()) + u"\n");
  }
  if (OwnWindow) {
    try {
      platform::WaitForKey(u"\n" + check::Say(Text::PressAKey, Lang));
    } catch (const std::exception&) {
      // The report is out; only the pause is lost.
    }
  }
  return Status;
}
