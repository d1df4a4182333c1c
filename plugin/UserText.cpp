/*
 * Turns the host's "Error:" messages into plain words in the user interface's language.
 * ExplainError reads the operation's name from the message and looks it up in the Operations table
 * to get its failure sentence. For the settings file's own read or write, it appends a second
 * sentence chosen by the kind of Error. A name not in the table gets the general Unknown sentence.
 */
#include "plugin/UserText.h"

#include "platform/Error.h"
#include "platform/Locale.h"

namespace marigold::plugin {

namespace {

// One sentence in both languages; In picks the one shown.
struct Said {
  std::u16string_view Japanese;
  std::u16string_view English;
};

std::u16string_view In(const Said& Text) {
  return InUserLanguage(Text.Japanese, Text.English);
}

// What each operation was doing, by the name its message carries after "Error:".
struct Operation {
  std::u16string_view Name;
  Said Failed;
  bool SettingsFile; // the settings file's own read or write: the checks below apply
};

// Looked up by exact name, first match wins; only the two entries marked true get the Held,
// Offline, Missing or check sentences appended.
constexpr Operation Operations[] = {
    {u"SaveAnsiStringToFile",
     {u"設定ファイルを保存できませんでした。", u"The settings file could not be saved."},
     true},
    {u"LoadAnsiStringFromFile",
     {u"設定ファイルを読み込めませんでした。", u"The settings file could not be read."},
     true},
    {u"FindFile",
     {u"ファイルが見つかりませんでした。下に示す場所にファイルがあるか確かめてください。",
      u"The file could not be found. Check that the file shown below exists."},
     false},
    {u"MultiByteToWideChar",
     {u"設定ファイルの文字をシフト JIS (ANSI) から変換できませんでした。設定ファイルを UTF-8 "
      u"で保存し直してから、もう一度実行してください。",
      u"The settings file's text could not be converted from ANSI (Shift_JIS on Japanese "
      u"Windows). Save the settings file as UTF-8, then try again."},
     false},
    {u"WideCharToMultiByte",
     {u"文字をシフト JIS (ANSI) に変換できませんでした。設定ファイルを UTF-8 で保存し直してから、"
      u"もう一度実行してください。",
      u"The text could not be converted to ANSI (Shift_JIS on Japanese Windows). Save the "
      u"settings file as UTF-8, then try again."},
     false},
    {u"CreatePopupMenu",
     {u"メニューを作れませんでした。Windows のメモリが足りないおそれがあります。ほかのプログラムや"
      u"ウィンドウをいくつか閉じてから、もう一度実行してください。",
      u"The menu could not be made. Windows may be short of memory. Close some other programs or "
      u"windows, then try again."},
     false},
    {u"CompareStringW",
     {u"文字列を比べられませんでした。もう一度実行してください。",
      u"Two texts could not be compared. Please try again."},
     false},
};

constexpr Said Unknown = {u"Marigold の処理を完了できませんでした。",
                          u"Marigold could not finish the command."};

constexpr Said Held = {
    u"ほかのプログラムが設定ファイルを開いたままにしています。そのプログラムで設定ファイルを閉じて"
    u"か"
    u"ら、もう一度実行してください。",
    u"Another program has the settings file open. Close the settings file in that program, then "
    u"try again."};
constexpr Said Offline = {
    u"設定ファイルのある場所にネットワーク経由で届きません。ネットワークやドライブの接続を確かめて"
    u"か"
    u"ら、もう一度実行してください。",
    u"The settings file's place cannot be reached over the network. Check the network or drive "
    u"connection, then try again."};
constexpr Said Missing = {
    u"設定ファイルまたはそのフォルダーが見つかりません。移動や削除をしていないか、ドライブがつなが"
    u"っ"
    u"ているかを確かめてから、もう一度実行してください。",
    u"The settings file or its folder cannot be found. Check that neither was moved or deleted and "
    u"that the drive is connected, then try again."};
constexpr Said SaveChecks = {
    u"設定ファイルが読み取り専用になっていないか、設定ファイルのあるフォルダーに書き込めるか、ほか"
    u"の"
    u"プログラムが設定ファイルを開いたままにしていないかを確かめてから、もう一度実行してください。",
    u"Check that the settings file is not read-only, that its folder can be written to, and that "
    u"no "
    u"other program has the file open, then try again."};
constexpr Said LoadChecks = {
    u"設定ファイルを読む権限があるか、ほかのプログラムが設定ファイルを開いたままにしていないかを確"
    u"か"
    u"めてから、もう一度実行してください。",
    u"Check that you may read the settings file and that no other program has it open, then try "
    u"again."};

} // namespace

// Decided anew on every call; nothing is cached here.
std::u16string_view InUserLanguage(std::u16string_view Japanese, std::u16string_view English) {
  return platform::UserInterfaceIsJapanese() ? Japanese : English;
}

std::u16string ExplainError(std::u16string_view Message, std::error_code Error) {
  constexpr std::u16string_view Prefix = u"Error:";
  if (!Message.starts_with(Prefix))
    return {};
  // The name runs from after the prefix to the first space, CR or LF; with none, find_first_of
  // gives npos and substr stops at the message's end. For "Error:SaveAnsiStringToFile\r\nC:\a.txt"
  // the name is "SaveAnsiStringToFile", 20 units.
  const std::u16string_view Name =
      Message.substr(Prefix.size(), Message.find_first_of(u" \r\n") - Prefix.size());
  for (const Operation& Op : Operations) {
    if (Name != Op.Name)
      continue;
    std::u16string Text(In(Op.Failed));
    if (!Op.SettingsFile)
      return Text;
    // Save picks SaveChecks, the only write among the settings operations; the load entry gets
    // LoadChecks.
    const bool Save = Name == u"SaveAnsiStringToFile";
    const platform::ErrorKind Kind = platform::KindOf(Error);
    // Joins the two sentences: Japanese runs them together, English puts one space between.
    Text += InUserLanguage(u"", u" ");
    // The kinds are tried in this order; a kind outside the four falls to the read-only, write and
    // permission checks of Save or Load.
    if (Kind == platform::ErrorKind::SharingViolation)
      Text += In(Held);
    else if (Kind == platform::ErrorKind::Unreachable)
      Text += In(Offline);
    else if (Kind == platform::ErrorKind::NotFound || Kind == platform::ErrorKind::NoSuchPlace)
      Text += In(Missing);
    else
      Text += In(Save ? SaveChecks : LoadChecks);
    return Text;
  }
  // Reached for a prefixed message whose name no entry matches, such as "Error:Other".
  return std::u16string(In(Unknown));
}

} // namespace marigold::plugin
