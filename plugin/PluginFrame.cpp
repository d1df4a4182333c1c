/*
 * Answers the host's calls to the plug-in. Name and version queries copy the module texts into the
 * host's buffer, and the uninstall query asks the user. Events can store a value in
 * StoredEventValue, send it, or both. ReportCurrentException turns the exception being handled
 * into an error box. AskUninstall, HandleEvents and ReportCurrentException swallow every
 * exception, so none reaches the editor.
 */
#include "plugin/PluginFrame.h"

#include "base/Errors.h"
#include "base/Unicode.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "plugin/PluginLibrary.h"
#include "plugin/UserText.h"
#include "plugin/plugin.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

namespace marigold::plugin {

namespace {

// Both module texts are ASCII, so widening each byte is their UTF-16 form.
std::u16string Widen(std::string_view Ascii) {
  std::u16string Result(Ascii.size(), u'\0');
  std::transform(Ascii.begin(), Ascii.end(), Result.begin(), [](char C) {
    const auto Byte = static_cast<unsigned char>(C);
    return Byte < 0x80 ? static_cast<char16_t>(Byte) : ReplacementCharacter;
  });
  return Result;
}

// With Address 0 the host only asks for the length. The answer is always the full text size, not
// the bytes copied: 'Marigold' with Capacity 5 copies 'Mari' plus NUL and returns 8.
intptr_t CopyModuleText(std::string_view Text, uintptr_t Capacity, intptr_t Address) {
  if (Address != 0)
    CopyLimited(Text, reinterpret_cast<char*>(Address), Capacity);
  return static_cast<intptr_t>(Text.size());
}

} // namespace

void CopyLimited(std::string_view Text, char* Buffer, uintptr_t Capacity) noexcept {
  if (Capacity == 0)
    return;
  // One unit is kept for the terminator, so Capacity 1 writes only the NUL.
  const size_t Count = std::min<size_t>(Text.size(), Capacity - 1);
  std::memcpy(Buffer, Text.data(), Count);
  Buffer[Count] = '\0';
}

intptr_t AnswerPlugInProc(platform::WindowHandle Window, uint32_t Code, uintptr_t WParam,
                          intptr_t LParam) noexcept {
  switch (Code) {
  case QueryPlugInName:
    return CopyModuleText(PlugInName, WParam, LParam);
  case QueryPlugInVersion:
    return CopyModuleText(PlugInVersion, WParam, LParam);
  case QueryAlwaysOne:
    return 1;
  case QueryUninstall:
    return AskUninstall(Window) ? 1 : 0;
  default:
    return 0;
  }
}

bool AskUninstall(platform::WindowHandle Window) noexcept {
  try {
    return platform::ShowMessageBox(Window, UninstallQuestion, Widen(PlugInName),
                                    platform::mb::YesNo | platform::mb::IconQuestion) ==
           platform::mb::IdYes;
  } catch (...) {
    return false;
  }
}

void HandleEvents(platform::WindowHandle Window, uint32_t Code, int32_t Value) noexcept {
  try {
    // With both bits set, the new value is stored first and then sent.
    if (Code & EventStoreValue)
      StoredEventValue = Value;
    if (Code & EventSendValue)
      SendEventValue(Window, StoredEventValue);
  } catch (...) {
    // Events are notifications; there is nobody to tell.
  }
}

void ReportCurrentException(platform::WindowHandle Owner) noexcept {
  try {
    std::u16string Text;
    try {
      // Rethrows the exception in flight, so this must run inside a catch handler.
      throw;
    } catch (const Exception& E) {
      // The operation's own "Error:" lines stay as they are, after words a user can act on.
      Text = ExplainError(E.Message(), E.Code());
      if (!Text.empty())
        Text += u"\r\n\r\n";
      Text += E.Message();
      // The system's reason for the code, when it has one, follows on its own line.
      if (const std::u16string Reason = platform::SystemReason(E.Code()); !Reason.empty())
        Text += u"\r\n" + Reason;
    } catch (const std::exception& E) {
      Text = Widen(E.what());
    } catch (...) {
      Text = InUserLanguage(u"予期しないエラーが発生しました。", u"An unexpected error occurred.");
    }
    platform::ShowMessageBox(Owner, Text, Widen(PlugInName),
                             platform::mb::Ok | platform::mb::IconError);
  } catch (...) {
    // Not even the message could be shown; the editor must survive regardless.
  }
}

} // namespace marigold::plugin
