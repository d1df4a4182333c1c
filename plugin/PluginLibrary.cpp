#include "plugin/PluginLibrary.h"

#include "platform/Process.h"

#include <utility>

namespace marigold::plugin {

int32_t StoredEventValue = 0;

std::u16string GetEditorPath() {
  auto Path = platform::HostExecutablePath();
  return Path ? std::move(*Path) : std::u16string(); // the editor's path cannot be told: none
}

} // namespace marigold::plugin
