/*
 * Path helpers for console use that need no setup and take arguments as paths unchanged.
 */
#include "platform/ConsolePaths.h"

#include "base/WideText.h"

#include <windows.h>

namespace marigold::platform {

void PrepareConsolePaths() {}

std::u16string ArgumentPath(std::u16string_view Argument) {
  return std::u16string(Argument);
}

std::u16string WindowsFolderOf(std::u16string_view Path) {
  const std::wstring Name = marigold::ToWide(Path);
  wchar_t* FilePart = nullptr;
  std::wstring Full(MAX_PATH, L'\0');
  const DWORD Length =
      ::GetFullPathNameW(Name.c_str(), static_cast<DWORD>(Full.size()), Full.data(), &FilePart);
  // Empty on failure, when the full path exceeds MAX_PATH, or when it ends in a separator; "b.txt"
  // under C:\x gives "C:\x\", separator kept.
  if (Length == 0 || Length >= Full.size() || !FilePart)
    return {};
  Full.resize(static_cast<size_t>(FilePart - Full.data()));
  return marigold::AsUtf16(Full.c_str());
}

} // namespace marigold::platform
