#pragma once

// A network share that answers each look-up late, as an offline or distant server does, for
// the plug-in under test: a module's import of GetFileAttributesW is pointed at a stand-in that,
// for paths under \\slowhost\share, the drive S: (a drive letter that looks local, as a sleeping
// disk does) or the folder C:\MgStalled (a link on C: to somewhere slow), waits first in the
// calling thread (as one connection serves many look-ups at once) and then answers for the same
// path under C:\MgSlow. A path under \\failhost\<n> fails with the system error n, as Windows or
// Wine answer for a target that is not there or cannot be asked; under \\slowfail\<n> it waits
// first as the slow share does. As on Windows without the
// long-path manifest, a path of MAX_PATH units or more fails unless in the '\\?\' form. Every
// other path goes straight through.

#include <windows.h>

#include <string>

namespace host {

inline constexpr wchar_t SlowShareRoot[] = L"\\\\slowhost\\share";
inline constexpr wchar_t SlowDriveRoot[] = L"S:";
inline constexpr wchar_t SlowFolderRoot[] = L"C:\\MgStalled";
inline constexpr wchar_t SlowShareFolder[] = L"C:\\MgSlow";
inline constexpr wchar_t FailingShareRoot[] = L"\\\\failhost";
inline constexpr wchar_t SlowFailingRoot[] = L"\\\\slowfail";

// Points Module's import of GetFileAttributesW at the slow share's stand-in, waiting DelayMs per
// look-up; false when the module has no such import. The stand-in stays in this program, so it
// may still be called after Module is unloaded.
bool InterposeSlowShare(HMODULE Module, DWORD DelayMs);
// From HoldSlowShare to ReleaseSlowShare, slow look-ups wait besides their delay, as long as the
// test needs them to block.
void HoldSlowShare();
void ReleaseSlowShare();
// Look-ups of the slow share begun and answered so far, by every interposed module.
int SlowLookupsBegun();
int SlowLookupsAnswered();

} // namespace host
