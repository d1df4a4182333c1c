#pragma once

// Where the settings file lives, and its load with the migration of the legacy settings file.

#include "lib/FileUnit.h"
#include "lib/SettingsVersions.h"
#include "platform/Types.h"
#include "platform/Wait.h"

#include <optional>
#include <string>
#include <string_view>

namespace marigold {
class TCommonStringRecordList;
} // namespace marigold

namespace marigold::plugin {

// The host's configuration value "PlugInsFolder"; empty when not configured. An answer that fills
// the first 50-unit buffer is asked again with room for the longest path; one that fills that
// too is never used cut: Exception (its message names the setting and its first characters).
std::u16string GetPlugInsFolderSetting(platform::WindowHandle Window);

// The configured folder, else "PlugIns" beside the editor's executable; a relative value is
// resolved against the editor's folder ('..\Common' beside 'D:\Tools\Editor\Editor.exe' gives
// 'D:\Tools\Common', or '' when it walks above the root). Anything else comes back unchanged.
std::u16string GetPlugInsFolder(platform::WindowHandle Window);

// Full name of "Marigolds_Setting.txt" in the plug-ins folder of the host window Window,
// redirected out of Program Files (the folder is then created).
std::u16string GetSettingsFileName(platform::WindowHandle Window);
// Full name of the legacy "Marigolds.ini", found the same way.
std::u16string GetLegacySettingsFileName(platform::WindowHandle Window);

// What one command works with, found once at its start and passed down to each step.
struct TCommandContext {
  platform::WindowHandle Window = nullptr; // the host window: asked, and owner of every box
  std::u16string Settings;                 // GetSettingsFileName
  std::u16string Legacy;                   // GetLegacySettingsFileName
  std::u16string CopyFolder;               // GetSaveCopyFolder
};
// The context of a command on Window: the host is asked here, on the editor's thread; the
// redirection and the copy folder, which look at the disk, in one step off it, bounded as a read
// (NotAnsweringError). Start, when given, hands that step to a thread already running.
TCommandContext MakeCommandContext(platform::WindowHandle Window,
                                   const platform::WorkStarter& Start = {});

// Path with its extension folded into "_<ext>.bak": 'C:\x\Marigolds.ini' gives
// 'C:\x\Marigolds_ini.bak', 'a._x' gives 'a_x.bak', 'notes' gives 'notes_.bak'.
std::u16string GetBackupFileName(std::u16string_view Path);

// Creates the folder of the settings file Path where it is missing, silently. Only what writes
// there calls it, never a look-up of the name: a roaming profile whose server is gone would hold
// up every command.
void CreateSettingsFolder(std::u16string_view Path);
// SaveAnsiStringToFile for the settings file and the files beside it, in a folder created first;
// a copy kept while the file is rewritten in place goes to CopyFolder (GetSaveCopyFolder) where
// the folder beside it takes none. The file's bytes before the write are kept first as a version
// (Why) in CopyFolder; a version that cannot be kept never stops the save: the answer tells.
// Current: those bytes, where the caller has just read them under the lock (not read again).
TKeepResult SaveSettingsFile(std::u16string_view Path, std::string_view Data, SaveMode Mode,
                             std::u16string_view CopyFolder,
                             VersionWhy Why = VersionWhy::BeforeRegistration,
                             std::optional<std::string_view> Current = std::nullopt);
// Puts the version at VersionPath back as the settings file Path, byte for byte, through
// SaveSettingsFile under the settings lock: the current bytes are kept first (BeforeRestore), so
// that the restore can be undone. Load and save errors pass through; the answer is the keep's.
TKeepResult RestoreSettingsVersion(std::u16string_view Path, std::u16string_view VersionPath);
// The user's own folder for those copies: "Marigold" in the local application-data folder; empty
// where the system names none.
std::u16string GetSaveCopyFolder();

// LoadAnsiStringFromFile for the settings file; where another program holds it without sharing
// it, the load error says so in plain words and to close it there.
std::string LoadSettingsBytes(std::u16string_view Path);

// Where a save of the settings file was cut short and left it missing or half rewritten beside a
// complete copy, puts it back from that copy, under the settings lock, and tells the user (a box
// owned by the host window) what was restored and from where. The save's error where it cannot.
void RecoverSettingsFile(const TCommandContext& Context);

// Fills List with the lines of the settings file. While the legacy file exists the user is asked
// (owned by the host window) whether to migrate it: Yes makes its text the settings file and
// renames it, and a former settings file, to their backups. With no settings file to load, an empty
// one is created, unless a copy that an interrupted save left restores it (RecoverSettingsFile, run
// first). Load and save errors pass through; a settings file that cannot be backed up stops
// the migration with the save error before it is overwritten. Only "not found" counts as no
// file: when a look-up of either file cannot tell, the load error is thrown and nothing written.
// Only the question is on the calling (editor's) thread; every look at the folder runs off it
// (NotAnsweringError when it does not answer), the usual case (nothing to mend, no legacy file)
// in one step (handed to Start where given). The migration's work runs under the settings lock
// and looks again there: one that another editor did meanwhile is loaded, not repeated.
void LoadSettingsWithMigration(const TCommandContext& Context, TCommonStringRecordList& List,
                               const platform::WorkStarter& Start = {});

} // namespace marigold::plugin
