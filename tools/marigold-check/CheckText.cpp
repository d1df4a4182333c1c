// The words of marigold-check, in Japanese and English, and its two forms of the report.

#include "CheckReport.h"

#include "base/TextFormat.h"
#include "base/Unicode.h"
#include "lib/FileNameUnit.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace marigold::check {

namespace {

// One row of a table of words, which holds a row for each value of Id, in order.
template <class Id> struct Row {
  // The enum value this row stands for; InOrder requires it to equal the row's index, which is
  // what lets Words index the arrays by enum value.
  Id Kind;
  std::string_view Key, Fields;
  std::u16string_view English, Japanese;
  // Drops Kind: a Message holds only the texts, and its place in Messages() says which value it
  // belongs to.
  constexpr Message Words() const { return {Key, Fields, English, Japanese}; }
};
template <class Id, size_t N> constexpr bool InOrder(const Row<Id> (&Rows)[N]) {
  for (size_t I = 0; I < N; ++I)
    if (static_cast<size_t>(Rows[I].Kind) != I)
      return false;
  return N == static_cast<size_t>(Id::Count);
}

// Rows in Problem order. Key is the JSON kind and Fields the JSON names of Args in order,
// separated by blanks. {c}, {e}, {n}, {r}, {f} and {s} are filled by DiagnosticMessage. Any of
// them it leaves unset comes out empty, such as {e} on a diagnostic without an Effect.
constexpr Row<Problem> Problems[] = {
    {Problem::Missing, "missing", "path",
     u"the target {0} does not exist: the entry is grayed; check the path for a slip, a renamed "
     u"or moved file, or a share that is not connected, or delete the line if you no longer need "
     u"it",
     u"{0} が見つからないため、項目は灰色になります。パスの入力に誤りがないか、ファイルの名前が"
     u"変わったり移動したりしていないか、共有フォルダーにつながっているかを確かめてください。"
     u"要らなくなったお気に入りなら、行を削除してください"},
    {Problem::Relative, "relative", "path absolute",
     u"{0} is a relative path: the entry is disabled, as only a path from a drive (C:\\...) or a "
     u"share (\\\\server\\share\\...) opens; write the whole path from the drive",
     u"{0} は相対パスのため、項目は無効になります。パスは C:\\… のようにドライブ名から "
     u"(共有フォルダーなら \\\\サーバー名\\共有名\\… の形で) 書いてください"},
    {Problem::InvalidPath, "invalid-path", "path",
     u"the path \"{0}\" is not valid, as {r}: the entry is disabled; {f}",
     u"パス「{0}」は{r}ため、項目は無効になります。{f}"},
    {Problem::TooManyFields, "too-many-fields", "fields",
     u"the line has {0} TAB-separated fields, but at most 2 (caption and path) are allowed: the "
     u"entry is disabled and shows the whole line; leave exactly one TAB between the caption and "
     u"the path",
     u"TAB で区切られた欄が {0} 個ありますが、欄は表示名とパスの 2 個までなので、行全体を表示名と"
     u"する無効な項目になります。表示名とパスの間の TAB を 1 つにしてください"},
    {Problem::IgnoredJump, "ignored-jump", "depth allowed excess",
     u"ignored: indented {0} levels deep, where {1} is the most allowed (one more than the line "
     u"before); remove {n} of indentation",
     u"字下げが {0} 段ありますが、ここでは {1} 段 (前の行より 1 段深い) までなので、この行は"
     u"無視されます。字下げを {n}減らしてください"},
    {Problem::IgnoredJumpHides, "ignored-jump-hides", "depth allowed excess",
     u"ignored: indented {0} levels deep, where {1} is the most allowed (one more than the line "
     u"before), and with it the menu loses {s}; remove {n} of indentation",
     u"字下げが {0} 段ありますが、ここでは {1} 段 (前の行より 1 段深い) までなので、この行は"
     u"無視され、{s}もメニューから消えます。字下げを {n}減らしてください"},
    {Problem::IgnoredBeforeTop, "ignored-before-top", "depth",
     u"ignored: the line is indented, but comes before the first line without indentation; remove "
     u"its indentation",
     u"字下げのない最初の行より前にある、字下げされた行なので、無視されます。"
     u"字下げをなくしてください"},
    {Problem::HeaderNeverClosed, "header-never-closed", "caption",
     u"the submenu \"{0}\" does not appear in the menu",
     u"サブメニュー「{0}」はメニューに表示されません"},
    {Problem::NotShown, "not-shown", "",
     u"the entry does not appear in the menu, as its submenu does not",
     u"この項目は、入っているサブメニューごとメニューに表示されません"},
    {Problem::HeaderWithTarget, "header-with-target", "target",
     u"the next line is indented deeper, so this line is a header line and its target {0} makes no "
     u"entry; to keep the entry, write it as a line of its own inside the submenu, or remove the "
     u"indentation of the lines below",
     u"次の行の字下げが深いため、この行は見出し行になり、{0} "
     u"は項目になりません。項目として残すには、"
     u"サブメニューの中に別の行として書くか、下の行の字下げをなくしてください"},
    {Problem::EmptyLine, "empty-line", "",
     u"empty line: a disabled entry without a caption; delete the line (a line holding only - "
     u"draws a separator)",
     u"空行は、表示名のない無効な項目になります。空行を削除してください。区切り線を入れるには、- "
     u"だけの行を書きます"},
    {Problem::EmptyHeader, "empty-header", "",
     u"an empty line is a header line here, as the next line is indented deeper: its submenu has "
     u"no caption",
     u"次の行の字下げが深いため、空行が見出し行になり、サブメニューの表示名が空になります"},
    {Problem::Duplicate, "duplicate", "earlier", u"the same target as line {0}",
     u"{0} 行目と同じパスとオプションです"},
    {Problem::Unanswered, "unanswered", "path deadline",
     u"the look-up of {0} did not answer within {1} ms: the menu shows the entry enabled",
     u"{0} の確認が {1} ミリ秒以内に終わらなかったため、項目は選べる状態で表示されます"},
    {Problem::Encoding, "encoding", "encoding", u"the plug-in reads this file as {c}",
     u"プラグインはこのファイルを{c}として読みます"},
    {Problem::LooksLikeUtf8, "looks-like-utf-8", "line",
     u"the file is UTF-8, but line {0} holds a byte that is not, so the plug-in reads the whole "
     u"file as ANSI (Shift_JIS on Japanese Windows) and its Japanese text comes out garbled; open "
     u"the file in the editor as UTF-8 (not as Shift_JIS), correct the character on line {0}, and "
     u"save it as UTF-8",
     u"このファイルは UTF-8 ですが、{0} 行目に UTF-8 として読めないバイトがあるため、プラグインは"
     u"ファイル全体をシフト JIS (ANSI) として読み、日本語が文字化けします。エディターで文字コードを"
     u" UTF-8 に指定してファイルを開き直し、{0} 行目のその文字を直してから、UTF-8 で保存して"
     u"ください"},
    {Problem::LooksLikeUtf16, "looks-like-utf-16", "order",
     u"the file looks like UTF-16 {0} without a byte order mark (BOM), so it is read as ANSI "
     u"and no line means what it says (the lines are not checked); save it as UTF-8, or as "
     u"UTF-16 with a BOM",
     u"BOM のない UTF-16 {0} のファイルに見えます。そのためシフト JIS (ANSI) として読まれ、どの行も"
     u"正しく読めません (行ごとの点検はしていません)。UTF-8 か、BOM 付きの UTF-16 で保存し直して"
     u"ください"},
    {Problem::UnstorableBytes, "unstorable-bytes", "encoding",
     u"the line holds bytes that are not {c} text: the menu shows substitutes for them; type those "
     u"characters again and save",
     u"この行には{c}の文字として読めないバイトがあり、メニューには代わりの文字が表示されます。"
     u"その文字を入力し直して保存してください"},
    {Problem::JoinedLine, "joined-line", "encoding next",
     u"the line ends in a byte that is not {c} text, which takes the line break with it: line {1} "
     u"is read as part of this line; type the last character of this line again and save",
     u"この行の末尾に{c}の文字として読めないバイトがあり、改行と合わせて 1 文字として読まれるため、"
     u"{1} 行目がこの行の続きとして読まれます。この行の最後の文字を入力し直して保存してください"},
    {Problem::CommentLine, "comment-line", "mark",
     u"comments are not supported: a line starting with \"{0}\" is read as a favourite like any "
     u"other{e}; delete the line if it was meant as a remark",
     u"コメントは書けません。「{0}」で始まる行も、ほかの行と同じくお気に入りとして読まれます{e}。"
     u"メモのつもりで書いた行なら、行ごと削除してください"},
    {Problem::QuotedPath, "quoted-path", "path",
     u"{0} is enclosed in double quotes (as Explorer's \"Copy as path\" copies it), and a path "
     u"cannot hold them{e}; remove the double quotes",
     u"{0} は、エクスプローラーの「パスのコピー」(Windows 11 では「パスとしてコピー」) で"
     u"コピーしたときのように \" で囲まれています。パスに \" は使えません{e}。\" を取り除いて"
     u"ください"},
    {Problem::FullWidthSpace, "full-width-space", "path before",
     u"{0} has a full-width space after \"{1}\", so it is not split into a caption and a path{e}; "
     u"to make \"{1}\" the caption, put one TAB in place of the full-width space",
     u"{0} は「{1}」の後ろが全角スペースのため、表示名とパスに分かれません{e}。「{1}」を表示名に"
     u"するには、全角スペースを TAB 1 つに置き換えてください"},
    {Problem::FullWidthSpaceOption, "full-width-space-option", "path before",
     u"{0} has a full-width space after \"{1}\"{e}; type a half-width space there instead (an "
     u"option such as /l 120 needs a half-width space before it)",
     u"{0} は「{1}」の後ろが全角スペースです{e}。/l 120 などのオプションの前は半角スペースなので、"
     u"全角スペースを半角スペースに置き換えてください"},
    {Problem::FullWidthSpaceFirst, "full-width-space-first", "path",
     u"{0} begins with a full-width space{e}; delete it",
     u"{0} は全角スペースで始まっています{e}。行頭の全角スペースを削除してください"},
    {Problem::SpaceIndent, "space-indent", "header tabs",
     u"the line is indented with spaces, which are no indentation (only TABs are), so it is not "
     u"under \"{0}\"{e}; to put it there, delete the spaces at its start and indent it with TAB "
     u"(TABs: {1})",
     u"行頭の字下げがスペースのため、この行は「{0}」の下に入りません (字下げになるのは TAB だけ"
     u"です){e}。「{0}」の下に入れるには、行頭のスペースを削除し、TAB で字下げしてください "
     u"(TAB {1} 個)"},
    {Problem::TrailingBackslash, "trailing-backslash", "path caption",
     u"{0} ends in \\, so the entry's caption is \"{1}\", without a name; remove the \\ at its end",
     u"{0} は \\ で終わっているため、表示名が「{1}」となり、名前が出ません。末尾の \\ を削除して"
     u"ください"},
    {Problem::RootWithoutCaption, "root-without-caption", "path caption",
     u"{0} is a drive's root, so the entry's caption is \"{1}\", without a name; write a caption "
     u"and a TAB before the path",
     u"{0} はドライブのルートなので、表示名が「{1}」となり、名前が出ません。パスの前に表示名と TAB "
     u"を書いてください"},
    {Problem::Expanded, "expanded", "path expanded",
     u"with its environment variables put in, {0} is {1} here",
     u"環境変数を展開すると、{0} はこの環境では {1} になります"},
    {Problem::UnsetVariable, "unset-variable", "variable",
     u"{0} is not set here{e}; set the environment variable, or write the path out in full",
     u"環境変数 {0} はこの環境では設定されていません{e}。環境変数を設定するか、パスを省略せずに"
     u"書いてください"},
    {Problem::NetworkNotAsked, "network-not-asked", "path",
     u"{0} is on a server and was not looked up (run with --network to look it up): the menu "
     u"shows the entry as the server answers",
     u"{0} はサーバー上のパスのため確認していません (確認するには --network "
     u"を付けて実行してください)。"
     u"メニューではサーバーの応答どおりに表示されます"},
    {Problem::ServerFromVariable, "server-from-variable", "path server",
     u"{0} names the server {1} through an environment variable: not looked up, even with "
     u"--network; write the server's name in the line if the entry is meant to reach it",
     u"{0} は環境変数によってサーバー {1} を指すため、--network を付けても確認しません。"
     u"そのサーバーを使う項目なら、サーバー名を行にそのまま書いてください"},
    {Problem::PathTooLong, "path-too-long", "path limit",
     u"with its environment variables put in, {0} is longer than the {1} characters Windows "
     u"allows in a path{e}; shorten the variables' values, or write the path out in full",
     u"{0} は環境変数を展開すると、Windows がパスに許す {1} 文字を超えます{e}。環境変数の値を"
     u"短くするか、パスを省略せずに書いてください"},
    {Problem::CopyNotOurs, "copy-not-ours", "copy",
     u"{0} is named like a copy a save leaves beside the settings file, but no save of this user "
     u"made it: the plug-in neither uses nor removes it, as it may be another computer's or "
     u"another user's; check it, and delete it if it is not needed",
     u"{0} は保存が設定ファイルの横に残すコピーの名前ですが、このユーザーの保存が作ったものでは"
     u"ありません。別のコンピューターや別のユーザーのものかもしれないため、プラグインは使いも削除"
     u"もしません。中身を確かめて、不要なら削除してください"},
    {Problem::SpacesForTab, "spaces-for-tab", "path before",
     u"\"{1}\" and the path are separated by spaces, not by a TAB, so the whole line \"{0}\" is "
     u"read as one path{e}; replace the spaces after \"{1}\" with one TAB",
     u"「{1}」とパスの間がスペースで、TAB ではないため、行全体「{0}」が 1 つのパスとして"
     u"読まれます{e}。「{1}」の後ろのスペースを TAB 1 つに置き換えてください"},
    {Problem::FullWidthSpaceEnd, "full-width-space-end", "path",
     u"{0} ends in a full-width space, which is read as part of the path{e}; no option follows it: "
     u"delete the full-width space at the end",
     u"{0} の末尾に全角スペースがあり、パスの一部として読まれます{e}。後ろにオプションはないので、"
     u"末尾の全角スペースを削除してください"},
    {Problem::CaptionWithoutEntries, "caption-without-entries", "caption",
     u"\"{0}\" has no line indented under it, so it is no submenu heading but is read as a "
     u"relative path{e}; as a heading, it needs the lines below it indented with one TAB more; as "
     u"a path, write it from the drive (C:\\...)",
     u"「{0}」の下に TAB で字下げされた行がないため、サブメニューの見出しにならず、相対パスとして"
     u"読まれます{e}。見出しにするなら、下の行を「{0}」より TAB 1 つ深く字下げしてください。"
     u"パスのつもりなら、C:\\… のようにドライブ名から書いてください"},
};

// The texts that are not problems.
constexpr Row<Text> Texts[] = {
    {Text::Heading, "heading", "",
     u"The menu (the favourites; the fixed entries 登録, 設定編集 and キャンセル follow them):",
     u"メニュー (お気に入りの部分。"
     u"この後に固定の項目「登録」「設定編集」「キャンセル」が続きます):"},
    {Text::NoFavourites, "no-favourites", "", u"(no favourites)", u"(お気に入りはありません)"},
    {Text::Legend, "legend", "",
     u"(#N: the entry made from line N; grayed: its target is not found; disabled: it cannot be "
     u"chosen, though Windows draws it like any other; >: a submenu)",
     u"(#N: N 行目から作られた項目、灰色: 対象が見つからない項目、無効: 選べない項目 (見た目は"
     u"普通の項目と同じです)、>: サブメニュー)"},
    {Text::Grayed, "grayed", "", u"grayed", u"灰色"},
    {Text::Disabled, "disabled", "", u"disabled", u"無効"},
    {Text::Counts, "counts", "", u"{0}, {1}", u"{0}、{1}"},
    {Text::OneWarning, "one-warning", "", u"1 warning", u"警告 1 件"},
    {Text::Warnings, "warnings", "", u"{0} warnings", u"警告 {0} 件"},
    {Text::OneNote, "one-note", "", u"1 note", u"注記 1 件"},
    {Text::Notes, "notes", "", u"{0} notes", u"注記 {0} 件"},
    {Text::Because, "because", "", u" (because of line {0})", u"{0} 行目が原因で、"},
    {Text::Usage, "usage", "",
     u"usage: marigold-check [FILE] [--json | --lines] [--network] [--lang ja|en]\n"
     u"       marigold-check [FILE] --history | --restore N [--yes]\n"
     u"       marigold-check --help | --version\n"
     u"Shows the favourites menu the plug-in makes from its settings file, and why a line does not "
     u"become an ordinary entry.\n"
     u"  FILE          the settings file; without it, the one the plug-in uses beside this "
     u"program\n"
     u"  --json        the report as one JSON document\n"
     u"  --lines       one FILE:LINE: warning: (or note:) line per problem, for editors that "
     u"jump to a line\n"
     u"  --network     look up the paths on servers (\\\\server\\share\\...) of a FILE given; "
     u"those of the plug-in's own settings file are always looked up\n"
     u"  --lang ja|en  the report's language (also --lang=ja); without it, the user's language\n"
     u"  --history     the earlier versions of the settings file kept before each change, newest "
     u"first, with the lines each would remove and add\n"
     u"  --restore N   put version N of --history back, after a Yes/No question (--yes: without "
     u"it); the current content is kept as a version first, so --restore 1 undoes it\n"
     u"  -h, --help    this help\n"
     u"  --version     the version number\n"
     u"Exit status: 0 without a warning, 1 with one (or a restore not agreed to), 2 when the "
     u"file cannot be read or an option is wrong.\n",
     u"使い方: marigold-check [ファイル] [--json | --lines] [--network] [--lang ja|en]\n"
     u"        marigold-check [ファイル] --history | --restore 番号 [--yes]\n"
     u"        marigold-check --help | --version\n"
     u"設定ファイルからプラグインが作るお気に入りのメニューを表示し、普通の項目にならない行には"
     u"その理由を示します。\n"
     u"  ファイル      "
     u"点検する設定ファイル。省略すると、このプログラムのフォルダーでプラグインが使う"
     u"設定ファイル\n"
     u"  --json        結果を 1 つの JSON 文書として出力します\n"
     u"  --lines       問題 1 つにつき 1 行、ファイル:行番号: warning: (または note:) の形で"
     u"出力します (タグジャンプ用)\n"
     u"  --network     指定したファイルのサーバー上のパス (\\\\サーバー\\共有\\...) も確認します。"
     u"プラグインが使う設定ファイルでは常に確認します\n"
     u"  --lang ja|en  表示する言語 (--lang=ja とも書けます)。省略すると Windows の表示言語に"
     u"合わせます\n"
     u"  --history     書き換えの前に保存された設定ファイルの以前の版を新しい順に、"
     u"戻したときに消える行数と増える行数とともに表示します\n"
     u"  --restore 番号 --history の番号の版に戻します。はい/いいえを確認します (--yes で"
     u"確認なし)。今の内容は先に版として保存されるので、--restore 1 で取り消せます\n"
     u"  -h, --help    この説明を表示します\n"
     u"  --version     バージョンを表示します\n"
     u"終了コード: 警告がなければ 0、警告があれば 1 (戻すことに同意しなかったときも 1)、"
     u"ファイルを読めないかオプションが正しくなければ 2\n"},
    {Text::UnknownOption, "unknown-option", "", u"unknown option {0}",
     u"{0} というオプションはありません"},
    {Text::LanguageValue, "language-value", "", u"--lang takes ja or en, not {0}",
     u"--lang には ja か en を指定してください ({0} は指定できません)"},
    {Text::SecondFile, "second-file", "", u"only one FILE, not also {0}",
     u"ファイルは 1 つだけ指定してください ({0} は余分です)"},
    {Text::CannotRead, "cannot-read", "", u"{0}: error: cannot read the file: {1}",
     u"エラー: {0} を読めません。理由: {1}"},
    {Text::BeyondLimits, "beyond-limits", "",
     u"the plug-in reads no file of 2 GiB or more, nor one whose path has 260 characters or more",
     u"プラグインは 2 GiB 以上のファイルも、パスが 260 文字以上のファイルも読みません"},
    {Text::NoFileGiven, "no-file-given", "",
     u"marigold-check: no FILE given: checking the settings file the plug-in uses when the editor "
     u"runs from this program's folder (if the editor's settings name another plug-ins folder, "
     u"give the file in that folder): {0}",
     u"marigold-check: ファイルの指定がないので、このプログラムと同じフォルダーにあるエディターの"
     u"設定ファイルを点検します (エディターの設定でプラグインフォルダーを変えている場合は、その"
     u"フォルダーの設定ファイルを指定してください): {0}"},
    {Text::NoSettingsHere, "no-settings-here", "",
     u"error: there is no settings file here ({0} does not exist): drop the settings file on "
     u"marigold-check.exe, or copy marigold-check.exe beside the editor's executable and start it "
     u"there.",
     u"エラー: ここには設定ファイルがありません ({0} がありません)。設定ファイルを "
     u"marigold-check.exe のアイコンにドラッグ アンド ドロップするか、marigold-check.exe を"
     u"エディターの実行ファイルと同じフォルダーにコピーして、そこで実行してください。"},
    {Text::FolderGiven, "folder-given", "",
     u"error: {0} is a folder, not a file: drop the settings file itself (Marigolds_Setting.txt) "
     u"on marigold-check.exe, or give its path.",
     u"エラー: {0} はフォルダーで、ファイルではありません。設定ファイル (Marigolds_Setting.txt) "
     u"そのものを marigold-check.exe のアイコンにドラッグ アンド ドロップするか、そのパスを"
     u"指定してください。"},
    {Text::PressAKey, "press-a-key", "", u"Press any key to close this window.",
     u"何かキーを押すと、このウィンドウを閉じます。"},
    {Text::FileHeading, "file-heading", "", u"Checked file: {0}", u"点検したファイル: {0}"},
    {Text::LineLabel, "line-label", "", u"Line {0} ", u"{0} 行目 "},
    {Text::WarningLabel, "warning-label", "", u"warning: ", u"警告: "},
    {Text::NoteLabel, "note-label", "", u"note: ", u"注記: "},
    {Text::SentenceEnd, "sentence-end", "", u".", u"。"},
    {Text::ExpandedFolded, "expanded-folded", "",
     u"environment variables were put in as set here, and the paths then checked, on these "
     u"lines: {0} (--lines shows each path)",
     u"{0} 行目の環境変数は、この環境の値に置き換えたパスで点検しました (展開後のパスは --lines "
     u"で表示されます)"},
    {Text::AllClear, "all-clear", "", u"Nothing is wrong: the menu shows as above.",
     u"問題はありません。メニューは上のとおりに表示されます。"},
    {Text::NoWarnings, "no-warnings", "", u"No warnings ({0}).", u"警告はありません ({0})。"},
    {Text::EffectDisabled, "effect-disabled", "", u": the entry is disabled",
     u"。項目は無効になります"},
    {Text::EffectGrayed, "effect-grayed", "", u": the entry is grayed", u"。項目は灰色になります"},
    {Text::Ansi, "ansi", "", u"ANSI (Shift_JIS on Japanese Windows)", u"シフト JIS (ANSI)"},
    {Text::OneLevel, "one-level", "", u"one level", u"1 段"},
    {Text::Levels, "levels", "", u"{0} levels", u"{0} 段"},
    {Text::Quoted, "quoted", "", u"\"{0}\"", u"「{0}」"},
    {Text::ListSeparator, "list-separator", "", u", ", u"、"},
    {Text::OneSubmenu, "one-submenu", "", u"the submenu {0} with all its entries",
     u"サブメニュー{0}とその中の項目"},
    {Text::Submenus, "submenus", "", u"the submenus {0} with all their entries",
     u"サブメニュー{0}とその中の項目"},
    // Each rule a path breaks: why, then the fix.
    {Text::RuleInvalidCharacter, "rule-invalid-character", "",
     u"it holds one of * ? \" < > |, which no path can",
     u"パスに使えない文字 (* ? \" < > | のどれか) を含む"},
    {Text::RuleEmpty, "rule-empty", "", u"it is empty", u"空の"},
    {Text::RuleSingleLeadingBackslash, "rule-single-leading-backslash", "",
     u"it begins with a single \\", u"\\ 1 つで始まっている"},
    {Text::RuleEmptyComponent, "rule-empty-component", "",
     u"it holds a doubled \\ inside or at its end", u"途中か末尾で \\ が 2 つ続いている"},
    {Text::RuleDotsInside, "rule-dots-inside", "", u"it holds . or .. after a folder's name",
     u"途中に . か .. がある"},
    {Text::RuleLeadingDot, "rule-leading-dot", "",
     u"the name of a folder or file in it begins with a dot (such as .vscode)",
     u"ドットで始まる名前のフォルダーかファイル (.vscode など) を含む"},
    {Text::RuleMisplacedColon, "rule-misplaced-colon", "",
     u"it holds a colon other than the one after the drive letter",
     u"ドライブ名の後ろ以外にコロン (:) がある"},
    {Text::RuleSlash, "rule-slash", "", u"it separates its parts with /",
     u"区切りに / を使っている"},
    {Text::FixInvalidCharacter, "fix-invalid-character", "", u"remove those characters",
     u"その文字を取り除いてください"},
    {Text::FixEmpty, "fix-empty", "", u"write the path after the TAB",
     u"TAB の後ろにパスを書いてください"},
    {Text::FixSingleLeadingBackslash, "fix-single-leading-backslash", "",
     u"write the path from the drive (C:\\...), or a share as \\\\server\\share\\...",
     u"パスは C:\\… のようにドライブ名から (共有フォルダーなら \\\\サーバー名\\共有名\\… の"
     u"形で) 書いてください"},
    {Text::FixEmptyComponent, "fix-empty-component", "",
     u"leave one \\ between names and none at the end",
     u"名前の間の \\ は 1 つにし、末尾の \\ は削除してください"},
    {Text::FixDotsInside, "fix-dots-inside", "",
     u"write the folders from the drive, without . or ..",
     u". や .. を使わずに、ドライブ名からフォルダーを順に書いてください"},
    {Text::FixLeadingDot, "fix-leading-dot", "",
     u"such a file or folder cannot be a favourite; favour the folder that holds it",
     u"このようなファイルやフォルダーはお気に入りにできません。それを含むフォルダーを"
     u"お気に入りにしてください"},
    {Text::FixMisplacedColon, "fix-misplaced-colon", "", u"remove that colon",
     u"そのコロンを取り除いてください"},
    {Text::FixSlash, "fix-slash", "", u"write \\ in place of each /",
     u"/ をすべて \\ (円記号) に置き換えてください"},
    {Text::HistoryHeading, "history-heading", "",
     u"Earlier versions of {0}, newest first: marigold-check --restore N puts number N back, and "
     u"−removed +added counts the lines that would then go and come. They are kept in\n  {1}",
     u"{0} の以前の版です (新しい順)。marigold-check --restore 番号 でその版に戻せます。"
     u"−消える行 +増える行 は、戻したときに消える行と増える行の数です。保存場所:\n  {1}"},
    {Text::NoVersions, "no-versions", "",
     u"No earlier version of {0} is kept yet: one is kept before each change the plug-in makes, "
     u"in\n  {1}",
     u"{0} の以前の版はまだありません。プラグインが書き換える前に、その都度次の場所に保存されます:"
     u"\n  {1}"},
    {Text::NotKeptTooLarge, "not-kept-too-large", "",
     u"the file is over 1 MiB, so no version of its current content is kept",
     u"ファイルが 1 MiB を超えているため、今の内容は版として保存されません"},
    {Text::WhyRegistration, "why-registration", "", u"before a registration", u"登録前"},
    {Text::WhyRepair, "why-repair", "", u"before a repair", u"修復前"},
    {Text::WhyRestore, "why-restore", "", u"before a restore", u"復元前"},
    {Text::WhyChanged, "why-changed", "", u"changed outside the plug-in", u"外部の変更"},
    {Text::RestoreNumber, "restore-number", "",
     u"--restore takes the number of a version that --history lists (1 to {1}), not {0}",
     u"--restore には --history が示す版の番号 (1～{1}) を指定してください ({0} は指定できません)"},
    {Text::RestoreQuestion, "restore-question", "",
     u"Put version {0} ({1}, {2}, {3}) back as {4}? Its current content is kept as a version "
     u"first, so this can be undone. [y/N] ",
     u"版 {0} ({1}、{2}、{3}) を {4} に戻しますか？ 今の内容は先に版として保存されるので、"
     u"あとで元に戻せます。[y/N] "},
    {Text::RestoreDeclined, "restore-declined", "", u"Nothing was changed.",
     u"何も変更していません。"},
    {Text::Restored, "restored", "",
     u"Version {0} was put back as {1}. What the file held before is now version 1: "
     u"marigold-check --restore 1 undoes this.",
     u"版 {0} を {1} に戻しました。戻す前の内容は版 1 になりました。"
     u"marigold-check --restore 1 で取り消せます。"},
    {Text::RestoreNotKept, "restore-not-kept", "",
     u"the content from before the restore could not be kept as a version: {0}",
     u"戻す前の内容を版として保存できませんでした: {0}"},
};
// Checked at compile time: a Problem or Text value without its row in its place stops the build,
// so Words never reads another value's row.
static_assert(InOrder(Problems) && InOrder(Texts));

// Every language other than Japanese gets the English text.
std::u16string_view Pick(const Message& M, Language Lang) {
  return Lang == Language::Japanese ? M.Japanese : M.English;
}

// A direct index, which is correct only because the static_assert above ties each row's place to
// its value.
Message Words(Text T) {
  return Texts[static_cast<size_t>(T)].Words();
}
Message Words(Problem Kind) {
  return Problems[static_cast<size_t>(Kind)].Words();
}

// Pattern with {0}, {1}, ... taken from Args and {x} from Named.
std::u16string Fill(std::u16string_view Pattern, const std::vector<std::u16string>& Args,
                    const std::map<char16_t, std::u16string>& Named = {}) {
  std::u16string Out;
  for (size_t I = 0; I < Pattern.size(); ++I) {
    // A placeholder is exactly three characters: '{', one character, '}'. So "{10}" is no
    // placeholder and is copied as written, and so is a '{' within the last two characters.
    if (Pattern[I] == u'{' && I + 2 < Pattern.size() && Pattern[I + 2] == u'}') {
      const char16_t Key = Pattern[I + 1];
      // Meaningful only for a digit key; the condition below tests the digit range before Arg is
      // used as an index.
      const size_t Arg = static_cast<size_t>(Key - u'0');
      // An index past Args, or a named key missing from Named, adds nothing but is still skipped.
      // For example, "{3}" with two Args and "{e}" with an empty Named both vanish.
      if (Key >= u'0' && Key <= u'9' && Arg < Args.size())
        Out += Args[Arg];
      else if (const auto Found = Named.find(Key); Found != Named.end())
        Out += Found->second;
      I += 2;
      continue;
    }
    Out += Pattern[I];
  }
  return Out;
}

// Each comparison adds 0 or 1, so N is the number of diagnostics at Level.
int Count(const Report& R, Severity Level) {
  int N = 0;
  for (const Diagnostic& D : R.Diagnostics)
    N += D.Level == Level;
  return N;
}

// Always the English word, whatever the report's language; the --lines and JSON forms use it.
std::string_view SeverityName(Severity Level) {
  return Level == Severity::Warning ? "warning" : "note";
}

} // namespace

// Problems' rows first, then Texts', so the vector holds Problem::Count plus Text::Count messages
// in enum order.
std::vector<Message> Messages() {
  std::vector<Message> All;
  for (const auto& R : Problems)
    All.push_back(R.Words());
  for (const auto& R : Texts)
    All.push_back(R.Words());
  return All;
}

// No named parts are passed here: a {c}-style key in a Text's pattern would come out empty.
std::u16string Say(Text T, Language Lang, const std::vector<std::u16string>& Args) {
  return Fill(Pick(Words(T), Lang), Args);
}

std::string_view ProblemName(Problem Kind) {
  return Words(Kind).Key;
}

std::u16string DiagnosticMessage(const Diagnostic& D, Language Lang) {
  // A missing argument reads as an empty string, so a diagnostic with fewer Args than its pattern
  // names still formats.
  const auto Arg = [&D](size_t I) { return I < D.Args.size() ? D.Args[I] : std::u16string(); };
  std::map<char16_t, std::u16string> Named;
  // {c} is the encoding's name from Args[0]. The ANSI name is replaced by the localized
  // description, so in English it reads "ANSI (Shift_JIS on Japanese Windows)".
  if (D.Kind == Problem::Encoding || D.Kind == Problem::UnstorableBytes ||
      D.Kind == Problem::JoinedLine)
    Named[u'c'] = Arg(0) == EncodingName(TextEncoding::Ansi) ? Say(Text::Ansi, Lang) : Arg(0);
  // For example, "UTF-8" becomes " UTF-8 ", while the Japanese ANSI text starts with a non-ASCII
  // character and gets only the trailing blank.
  if (Lang == Language::Japanese && Named.contains(u'c'))
    // Blanks set a name in Latin letters off from the Japanese around it.
    Named[u'c'] = (Named[u'c'].front() < 0x80 ? u" " : u"") + Named[u'c'] + u" ";
  // {e} is set only when the diagnostic has an Effect; otherwise Fill drops the patterns' {e}.
  if (D.Effect != Outcome::None)
    Named[u'e'] =
        Say(D.Effect == Outcome::Disabled ? Text::EffectDisabled : Text::EffectGrayed, Lang);
  // {n} reads Args[2] as a number of levels, where the IgnoredJump patterns put the excess: "1"
  // gives "one level" and "3" gives "3 levels". It is built for every diagnostic but shows only
  // where a pattern holds {n}.
  Named[u'n'] = Arg(2) == u"1" ? Say(Text::OneLevel, Lang) : Say(Text::Levels, Lang, {Arg(2)});
  // {r} and {f} pick a rule's reason and its fix. The Rule texts run from RuleInvalidCharacter in
  // PathRule order, one place per rule after None, hence the minus one.
  if (D.Rule != PathRule::None) {
    // A slash is the one character that breaks a path people mean as written: it has a fix of
    // its own.
    const size_t Rule =
        D.Rule == PathRule::InvalidCharacter && Arg(0).find(u'/') != Arg(0).npos
            ? static_cast<size_t>(Text::RuleSlash)
            : static_cast<size_t>(Text::RuleInvalidCharacter) + static_cast<size_t>(D.Rule) - 1;
    // The distance from each Rule text to its Fix text is 8 (the seven rule texts plus RuleSlash),
    // so RuleSlash + 8 is FixSlash. A path such as "C:/Tools" whose InvalidCharacter rule is
    // broken by a '/' gets the slash texts instead.
    const size_t Rules = static_cast<size_t>(Text::FixInvalidCharacter) -
                         static_cast<size_t>(Text::RuleInvalidCharacter);
    Named[u'r'] = Say(static_cast<Text>(Rule), Lang);
    Named[u'f'] = Say(static_cast<Text>(Rule + Rules), Lang);
  }
  // {s} lists the hidden captions, quoted and joined. In English, Hidden {"A","B"} gives "the
  // submenus "A", "B" with all their entries"; a single caption takes the singular text.
  std::u16string Submenus;
  for (const std::u16string& Caption : D.Hidden)
    Submenus += (Submenus.empty() ? u"" : Say(Text::ListSeparator, Lang)) +
                Say(Text::Quoted, Lang, {Caption});
  Named[u's'] = Say(D.Hidden.size() == 1 ? Text::OneSubmenu : Text::Submenus, Lang, {Submenus});
  // The problem's pattern in Lang, with Args by position and the named parts built above.
  std::u16string Out = Fill(Pick(Words(D.Kind), Lang), D.Args, Named);
  // Japanese names the cause first and ends on what happens.
  if (D.Because != 0)
    Out = Lang == Language::Japanese ? Say(Text::Because, Lang, {Decimal(D.Because)}) + Out
                                     : Out + Say(Text::Because, Lang, {Decimal(D.Because)});
  return Out;
}

std::u16string Visible(std::u16string_view S, bool TabArrow) {
  std::u16string Out;
  // Control characters are those below U+0020 plus U+007F through U+009F; for example, ESC becomes
  // "<U+001B>", in four upper-case hex digits. Every other unit, surrogates included, is copied as
  // it is.
  for (char16_t C : S) {
    if (C == u'\t') {
      // With TabArrow false the TAB is kept, so JsonString can later write it as \t.
      Out += TabArrow ? u'⇥' : C;
    } else if (C < 0x20 || (C >= 0x7F && C <= 0x9F)) {
      Out += u"<U+";
      AppendHex(Out, C, 4, HexCase::Upper);
      Out += u'>';
    } else {
      Out += C;
    }
  }
  return Out;
}

namespace {

// Menu text as the menu shows it: "&&" is one "&"; the character behind a lone "&" is the access
// key, underlined (U+0332 behind it).
std::u16string ShownCaption(std::u16string_view MenuText) {
  std::u16string Out;
  for (size_t I = 0; I < MenuText.size(); ++I) {
    // A '&' as the last character has nothing after it to mark, so it is kept as it is.
    if (MenuText[I] != u'&' || I + 1 == MenuText.size()) {
      Out += MenuText[I];
    } else if (MenuText[++I] == u'&') {
      Out += u'&';
    } else {
      Out += MenuText[I];
      Out += u'\u0332';
    }
  }
  return Out;
}

// The tree as DescribeMenu draws it, each entry numbered by its file line, the states in Lang.
void TreeText(const std::vector<TreeItem>& Items, int Depth, Language Lang, std::u16string& Out) {
  for (const TreeItem& T : Items) {
    // Two blanks at the root and two more per level, so an entry at depth 1 starts after four
    // blanks.
    Out.append(static_cast<size_t>(Depth) * 2 + 2, u' ');
    // A separator is drawn as "-" and its Children are not walked.
    if (T.Separator) {
      Out += u"-\n";
      continue;
    }
    // Access keys are resolved before Visible, so a TAB in a caption shows as ⇥. A submenu ends in
    // " >" and an entry in " #" plus its file line.
    Out += Visible(ShownCaption(T.Caption)) + (T.Submenu ? u" >" : u" #" + Decimal(T.Line));
    // Both states can be named on one entry, grayed first.
    if (T.Grayed)
      Out += u" " + Say(Text::Grayed, Lang);
    if (T.Disabled)
      Out += u" " + Say(Text::Disabled, Lang);
    Out += u'\n';
    // The children are drawn right under their submenu, one level deeper, before the submenu's
    // next sibling.
    TreeText(T.Children, Depth + 1, Lang, Out);
  }
}

// ASCII text as it is.
std::u16string Ascii(std::string_view Text) {
  // Each byte becomes one UTF-16 unit, which is right only for ASCII; the callers pass keys, field
  // names and severity names.
  return std::u16string(Text.begin(), Text.end());
}

// The same walk as TreeText, written as nested JSON arrays of objects.
void TreeJson(const std::vector<TreeItem>& Items, std::u16string& Out) {
  Out += u'[';
  for (size_t I = 0; I < Items.size(); ++I) {
    const TreeItem& T = Items[I];
    // A comma goes before every element but the first.
    Out += I ? u"," : u"";
    if (T.Separator) {
      Out += u"{\"separator\":true}";
      continue;
    }
    // The caption is written as stored, '&' marks included. The TAB is kept so that JsonString
    // escapes it as \t rather than writing ⇥.
    Out += u"{\"caption\":" + JsonString(Visible(T.Caption, /*TabArrow=*/false));
    // Submenus carry no id or line; Id is written as a signed 64-bit decimal.
    if (!T.Submenu)
      Out += u",\"id\":" + Decimal(static_cast<int64_t>(T.Id)) + u",\"line\":" + Decimal(T.Line);
    // There is one state only: grayed wins over disabled, whereas the text form names both.
    Out += std::u16string(u",\"state\":\"") +
           (T.Grayed     ? u"grayed"
            : T.Disabled ? u"disabled"
                         : u"enabled") +
           u"\"";
    if (T.Submenu) {
      Out += u",\"submenu\":";
      TreeJson(T.Children, Out);
    }
    Out += u'}';
  }
  Out += u']';
}

} // namespace

namespace {

// A slip in how the line is written: where its variables lead says nothing more about it.
bool IsSlipOfTheText(Problem Kind) {
  // FormatText uses this: a line whose only problems are of these kinds still has its Expanded
  // note folded into the closing summary.
  switch (Kind) {
  case Problem::SpacesForTab:
  case Problem::FullWidthSpace:
  case Problem::FullWidthSpaceOption:
  case Problem::FullWidthSpaceEnd:
  case Problem::FullWidthSpaceFirst:
  case Problem::SpaceIndent:
  case Problem::CommentLine:
  case Problem::QuotedPath:
    return true;
  default:
    return false;
  }
}

// The heading comes first, then either the no-favourites line or the tree. The legend follows only
// when there is an entry for it to explain.
std::u16string MenuText(const Report& R, Language Lang) {
  std::u16string Out = Say(Text::Heading, Lang) + u"\n";
  if (R.Tree.empty())
    Out += u"  " + Say(Text::NoFavourites, Lang) + u"\n";
  TreeText(R.Tree, 0, Lang, Out);
  if (!R.Tree.empty())
    Out += Say(Text::Legend, Lang) + u"\n";
  return Out;
}

// Singular and plural are separate texts: 1 gives "1 warning", while 0 and 2 give "0 warnings" and
// "2 warnings".
std::u16string CountsText(int Warnings, int Notes, Language Lang) {
  return Say(
      Text::Counts, Lang,
      {Warnings == 1 ? Say(Text::OneWarning, Lang) : Say(Text::Warnings, Lang, {Decimal(Warnings)}),
       Notes == 1 ? Say(Text::OneNote, Lang) : Say(Text::Notes, Lang, {Decimal(Notes)})});
}

} // namespace

std::u16string FormatText(const Report& R, std::u16string_view FileLabel, Language Lang) {
  std::u16string Out = Say(Text::FileHeading, Lang, {Visible(FileLabel)}) + u"\n";
  // By line, the whole file's first. A line's variables matter only where the line has a
  // problem; elsewhere they are one note, so that the menu stays in view.
  std::vector<const Diagnostic*> Shown;
  // Troubled holds each line with a problem that is neither a slip of the text nor an expansion.
  // It includes 0 when the whole file has such a problem.
  std::set<int32_t> Troubled;
  for (const Diagnostic& D : R.Diagnostics)
    if (!IsSlipOfTheText(D.Kind) && D.Kind != Problem::Expanded)
      Troubled.insert(D.Line);
  std::set<int32_t> FoldedLines;
  // An Expanded note stays only on a troubled line. Otherwise its line goes into FoldedLines, a
  // set, so the summary lists each line once, in increasing order.
  for (const Diagnostic& D : R.Diagnostics) {
    if (D.Kind != Problem::Expanded || Troubled.contains(D.Line))
      Shown.push_back(&D);
    else
      FoldedLines.insert(D.Line);
  }
  std::u16string Folded;
  for (const int32_t L : FoldedLines)
    Folded += (Folded.empty() ? u"" : Say(Text::ListSeparator, Lang)) + Decimal(L);
  std::stable_sort(Shown.begin(), Shown.end(),
                   [](const Diagnostic* A, const Diagnostic* B) { return A->Line < B->Line; });
  // A whole-file diagnostic gets no line label. The message goes through Visible so control
  // characters in paths show, and it ends with the language's full stop.
  const auto Line = [&](const Diagnostic& D) {
    return (D.Line > 0 ? Say(Text::LineLabel, Lang, {Decimal(D.Line)}) : u"") +
           Say(D.Level == Severity::Warning ? Text::WarningLabel : Text::NoteLabel, Lang) +
           Visible(DiagnosticMessage(D, Lang)) + Say(Text::SentenceEnd, Lang) + u"\n";
  };
  auto Next = Shown.begin();
  // The whole-file diagnostics are written before the menu and the line diagnostics after it, both
  // from the one sorted list.
  for (; Next != Shown.end() && (*Next)->Line == 0; ++Next)
    Out += Line(**Next);
  Out += u"\n" + MenuText(R, Lang) + u"\n";
  int Warnings = 0, Notes = 0, Remarks = 0;
  for (; Next != Shown.end(); ++Next)
    Out += Line(**Next);
  // Counts come from the shown diagnostics, not from the report. Remarks leaves out the Encoding
  // note, which only says how the file is read, so a file whose only note is that still gets
  // AllClear.
  for (const Diagnostic* D : Shown) {
    Warnings += D->Level == Severity::Warning;
    Notes += D->Level == Severity::Note;
    Remarks += D->Level == Severity::Note && D->Kind != Problem::Encoding;
  }
  // The folded expansions count as one more note, but not as a remark, so they alone do not
  // prevent AllClear.
  if (!Folded.empty()) {
    Out += Say(Text::NoteLabel, Lang) + Say(Text::ExpandedFolded, Lang, {Folded}) +
           Say(Text::SentenceEnd, Lang) + u"\n";
    ++Notes;
  }
  if (Warnings == 0 && Remarks == 0)
    Out += Say(Text::AllClear, Lang) + u"\n";
  else if (Warnings == 0)
    Out += Say(Text::NoWarnings, Lang,
               {Notes == 1 ? Say(Text::OneNote, Lang) : Say(Text::Notes, Lang, {Decimal(Notes)})}) +
           u"\n";
  else
    Out += CountsText(Warnings, Notes, Lang) + Say(Text::SentenceEnd, Lang) + u"\n";
  return Out;
}

std::u16string FormatLines(const Report& R, std::u16string_view FileLabel, Language Lang) {
  // Unlike FormatText, there is no file heading, sorting or folding: diagnostics come in the
  // report's order, and the counts cover the whole report.
  std::u16string Out = MenuText(R, Lang);
  const std::u16string File = Visible(FileLabel);
  for (const Diagnostic& D : R.Diagnostics) {
    Out += File;
    // A whole-file diagnostic gives "FILE: warning: ..." without a line number.
    if (D.Line > 0)
      Out += u":" + Decimal(D.Line);
    // The severity word stays English in either language, and the message has no closing full
    // stop.
    Out +=
        u": " + Ascii(SeverityName(D.Level)) + u": " + Visible(DiagnosticMessage(D, Lang)) + u"\n";
  }
  return Out + CountsText(Count(R, Severity::Warning), Count(R, Severity::Note), Lang) + u"\n";
}

std::u16string FormatJson(const Report& R, std::u16string_view FileLabel, Language Lang) {
  // TABs in the label are kept raw so JsonString escapes them; the encoding is given by its name,
  // not by the localized text.
  std::u16string Out = u"{\"file\":" + JsonString(Visible(FileLabel, /*TabArrow=*/false)) +
                       u",\"encoding\":" + JsonString(EncodingName(R.Encoding)) + u",\"tree\":";
  TreeJson(R.Tree, Out);
  Out += u",\"diagnostics\":[";
  for (size_t I = 0; I < R.Diagnostics.size(); ++I) {
    const Diagnostic& D = R.Diagnostics[I];
    Out += I ? u"," : u"";
    // Line is 0 for a whole-file diagnostic. Only the message is localized; severity and kind are
    // fixed names.
    Out += u"{\"line\":" + Decimal(D.Line) + u",\"severity\":\"" + Ascii(SeverityName(D.Level)) +
           u"\",\"kind\":\"" + Ascii(ProblemName(D.Kind)) + u"\",\"message\":" +
           JsonString(Visible(DiagnosticMessage(D, Lang)));
    // Each argument under its name, as the message table names them.
    std::string_view Fields = Words(D.Kind).Fields;
    // Pairs Args with the blank-separated names in Fields; for example, Relative's "path absolute"
    // gives "path" and "absolute" fields. Arguments beyond the last name are not written, and a
    // problem with empty Fields writes none.
    for (size_t A = 0; A < D.Args.size() && !Fields.empty(); ++A) {
      // On the last name find returns npos, so End is the rest's length and remove_prefix below
      // empties Fields.
      const size_t End = std::min(Fields.find(' '), Fields.size());
      Out += u",\"" + Ascii(Fields.substr(0, End)) + u"\":" +
             JsonString(Visible(D.Args[A], /*TabArrow=*/false));
      Fields.remove_prefix(std::min(End + 1, Fields.size()));
    }
    if (D.Because != 0)
      Out += u",\"because\":" + Decimal(D.Because);
    if (!D.Hidden.empty()) {
      Out += u",\"submenus\":[";
      for (size_t H = 0; H < D.Hidden.size(); ++H) {
        Out += H ? u"," : u"";
        Out += JsonString(Visible(D.Hidden[H], /*TabArrow=*/false));
      }
      Out += u"]";
    }
    Out += u"}";
  }
  // Counts and exit cover all diagnostics, with nothing folded; exit is ExitStatus's value for the
  // same report.
  Out += u"],\"warnings\":" + Decimal(Count(R, Severity::Warning)) + u",\"notes\":" +
         Decimal(Count(R, Severity::Note)) + u",\"exit\":" + Decimal(ExitStatus(R)) + u"}\n";
  return Out;
}

std::u16string JsonString(std::u16string_view S) {
  std::u16string Out = u"\"";
  for (size_t I = 0; I < S.size();) {
    // Reads a whole code point. A surrogate pair therefore yields a C above U+FFFF and is copied
    // as its two units, while a lone surrogate comes back as itself.
    const auto [C, Length] = CodePointAt(S, I);
    if (C == u'"' || C == u'\\') {
      Out += u'\\';
      // The quote and backslash are ASCII, so casting the code point back to one unit is exact.
      Out += static_cast<char16_t>(C);
    } else if (C == u'\n') {
      Out += u"\\n";
    } else if (C == u'\r') {
      Out += u"\\r";
    } else if (C == u'\t') {
      Out += u"\\t";
    } else if (C < 0x20 || IsSurrogate(C)) {
      // Control characters and lone surrogates as escapes: the document stays valid Unicode.
      Out += u"\\u";
      AppendHex(Out, C, 4, HexCase::Lower);
    } else {
      Out += S.substr(I, Length);
    }
    I += Length;
  }
  return Out + u"\"";
}

} // namespace marigold::check

namespace marigold::check {

std::u16string VersionTime(const TVersion& V) {
  std::u16string Out;
  // Writes the last two digits of N: 7 gives "07" and 123 gives "23".
  const auto Two = [&Out](int N) {
    Out += static_cast<char16_t>(u'0' + N / 10 % 10);
    Out += static_cast<char16_t>(u'0' + N % 10);
  };
  // The year is written in two halves: 1234 gives "12" then "34". A year past 9999 loses its
  // leading digits.
  Two(V.When.Year / 100);
  Two(V.When.Year);
  // Month and day follow after '-', the hour after a blank, and minute and second after '.', each
  // as two digits.
  for (const auto& [Separator, N] : {std::pair{u'-', V.When.Month},
                                     {u'-', V.When.Day},
                                     {u' ', V.When.Hour},
                                     {u'.', V.When.Minute},
                                     {u'.', V.When.Second}}) {
    Out += Separator;
    Two(N);
  }
  return Out;
}

std::u16string FormatHistory(const std::vector<HistoryEntry>& Entries,
                             std::u16string_view FileLabel, std::u16string_view Folder,
                             Language Lang) {
  const std::u16string File = Visible(FileLabel);
  // Without versions only the NoVersions line is returned, naming the folder where versions would
  // be kept.
  if (Entries.empty())
    return Say(Text::NoVersions, Lang, {File, Visible(Folder)}) + u"\n";
  std::u16string Out = Say(Text::HistoryHeading, Lang, {File, Visible(Folder)}) + u"\n";
  // The reason text is WhyRegistration plus the version's Why, relying on the Why texts following
  // VersionWhy's order. Removed is shown after U+2212, the minus sign, and Added after '+'.
  for (size_t I = 0; I < Entries.size(); ++I) {
    const HistoryEntry& E = Entries[I];
    // Numbered from 1 in the order the entries are given, which is the number --restore takes; the
    // caller's order decides which one is 1.
    std::u16string Number = Decimal(static_cast<int64_t>(I + 1));
    // The number is right-aligned in four columns: 7 gets three blanks and 12 gets two, while
    // 10000 and above get none and widen the row.
    Out += std::u16string(Number.size() < 4 ? 4 - Number.size() : 0, u' ') + Number + u"  " +
           VersionTime(E.Version) + u"  " +
           Say(static_cast<Text>(static_cast<size_t>(Text::WhyRegistration) +
                                 static_cast<size_t>(E.Version.Why)),
               Lang) +
           u"  −" + Decimal(static_cast<int64_t>(E.Changes.Removed)) + u" +" +
           Decimal(static_cast<int64_t>(E.Changes.Added)) + u"\n";
  }
  return Out;
}

} // namespace marigold::check
