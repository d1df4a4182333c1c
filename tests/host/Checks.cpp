/*
 * Keeps process-wide pass and fail counts and the scenario name that failures are printed with.
 * Wide text is converted to narrow code pages for printing. Call SetCurrentScenario before a
 * scenario's checks so its failures carry the right name.
 */
#include "Checks.h"

#include <windows.h>

#include <cstdio>

namespace host {
namespace {

int Passed = 0;
int Failed = 0;
std::string CurrentScenario;

} // namespace

std::string Narrow(std::wstring_view Text, unsigned CodePage) {
  if (Text.empty())
    return {};
  // The first call, with no buffer, only measures; the second fills a string of exactly that many
  // bytes. A conversion that fails measures 0 and gives an empty string.
  const int Size = WideCharToMultiByte(CodePage, 0, Text.data(), static_cast<int>(Text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string Out(static_cast<size_t>(Size), '\0');
  WideCharToMultiByte(CodePage, 0, Text.data(), static_cast<int>(Text.size()), Out.data(), Size,
                      nullptr, nullptr);
  return Out;
}

std::string Utf8(std::wstring_view Text) {
  return Narrow(Text, CP_UTF8);
}

std::string Utf8(std::u16string_view Text) {
  // The cast relies on wchar_t being 16-bit UTF-16, as it is on Windows.
  return Utf8(std::wstring_view(reinterpret_cast<const wchar_t*>(Text.data()), Text.size()));
}

std::wstring InUiLanguage(std::wstring_view Japanese, std::wstring_view English) {
  return std::wstring(PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Japanese
                                                                                 : English);
}

void Print(const std::string& Line) {
  std::fwrite(Line.data(), 1, Line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void SetCurrentScenario(std::string Name) {
  CurrentScenario = std::move(Name);
}

void Check(bool Ok, const std::string& What) {
  if (Ok) {
    ++Passed;
    return;
  }
  ++Failed;
  Print("FAIL [" + CurrentScenario + "] " + What);
}

int PassedChecks() {
  return Passed;
}
int FailedChecks() {
  return Failed;
}

} // namespace host
