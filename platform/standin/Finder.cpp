/*
 * Stands in for the finder box. Each RunFinderBox counts a box and builds a FinderSession whose
 * rows come from the caller's filter. It hands the session to the test's script and then checks
 * the row the script picks. All of this lives in one function-local static, which ResetFinder
 * replaces.
 */
#include "platform/Finder.h"
#include "platform/standin/MenuStandIn.h"

#include <utility>

namespace marigold::platform::standin {
namespace {

struct FinderState {
  std::function<std::optional<size_t>(FinderSession&)> Script;
  int Boxes = 0;
};

FinderState& TheFinder() {
  static FinderState S;
  return S;
}

} // namespace

void SetFinderScript(std::function<std::optional<size_t>(FinderSession&)> Script) {
  TheFinder().Script = std::move(Script);
}
int FinderBoxCount() {
  return TheFinder().Boxes;
}
void ResetFinder() {
  TheFinder() = FinderState{};
}

} // namespace marigold::platform::standin

namespace marigold::platform {

std::optional<size_t> RunFinderBox(WindowHandle Owner, CursorPoint At, std::u16string_view Typed,
                                   const FinderFilter& Filter) {
  auto& S = standin::TheFinder();
  // Counted before the script check, so a box with no script set still counts.
  ++S.Boxes;
  standin::FinderSession Session{Owner, At, std::u16string(Typed), Filter(Typed), {}};
  // Type captures Session by reference, so it works only while the script runs. Each call filters
  // again and replaces Rows, while Typed keeps the first text.
  Session.Type = [&](std::u16string_view Text) { Session.Rows = Filter(Text); };
  if (!S.Script)
    return std::nullopt;
  const std::optional<size_t> Chosen = S.Script(Session);
  // Like the box, which lets no grayed row or a row it does not show be chosen.
  if (Chosen && (*Chosen >= Session.Rows.size() || !Session.Rows[*Chosen].Enabled))
    return std::nullopt;
  return Chosen;
}

} // namespace marigold::platform
