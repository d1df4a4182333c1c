#pragma once

// What the plug-in says to the user: one language per box, the user interface's.

#include <string_view>
#include <system_error>

#include <string>

namespace marigold::plugin {

// Japanese when the user interface is Japanese (platform::UserInterfaceIsJapanese), else English.
[[nodiscard]] std::u16string_view InUserLanguage(std::u16string_view Japanese,
                                                 std::u16string_view English);

// The plain words shown before a message that begins with "Error:" (the operation's own name):
// what failed and what to check, chosen by the operation and by what Error says; empty for any
// other message. ExplainError(u"Error:SaveAnsiStringToFile\r\nC:\\a.txt", denied) names a
// read-only file, a folder that cannot be written and a program holding the file.
[[nodiscard]] std::u16string ExplainError(std::u16string_view Message, std::error_code Error);

} // namespace marigold::plugin
