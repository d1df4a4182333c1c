#pragma once

// The paths a console program meets: the files named on its command line and the Windows paths
// the settings file holds, as the seam's calls name them (Windows paths).

#include <string>
#include <string_view>

namespace marigold::platform {

// Prepares the mapping of paths for a console program: on Windows nothing; elsewhere the Windows
// paths the program meets are mapped under the folder named by the environment's
// MARIGOLD_DRIVE_ROOT ('C:\a' is <root>/C/a), or under the stand-in's default root without it.
void PrepareConsolePaths();

// The Windows path of the file named by a command-line argument, for the seam's calls: the
// argument itself on Windows. Elsewhere the argument is a native path: its Windows path under the
// drive root, or for a file outside it the path from the current folder, which the stand-in
// leaves relative to that folder.
std::u16string ArgumentPath(std::u16string_view Argument);

// The folder holding the file Path (a Windows path) as an absolute Windows path with a trailing
// "\"; empty when it has none (elsewhere: when the file lies outside the stand-in's drive root).
std::u16string WindowsFolderOf(std::u16string_view Path);

} // namespace marigold::platform
