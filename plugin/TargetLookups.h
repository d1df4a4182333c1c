#pragma once

// Existence checks of the favourites' targets off the editor's thread, with a deadline: a look-up
// on a share that is offline blocks for seconds to tens of seconds, and the editor must not freeze
// meanwhile. Look-ups that block go on in the background; the latest answer for each path is kept
// for the next commands whose own look-up of it does not answer in time.

#include "platform/Sync.h"
#include "platform/Wait.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace marigold::plugin {

// What the file system said about a target by the deadline.
enum class TargetState : uint8_t {
  Unanswered, // not by the deadline (and no recent kept answer), or answered with an error that
              // says nothing about its existence (access refused, a server that does not answer)
  Folder,
  File,
  Missing,
};

using LookupClock = platform::SteadyClock;
// How long after its start a command waits for the look-ups of its menu. A folder is stalled
// while one of its look-ups has been inside the file system longer than this; a root (a UNC
// '\\server\share' or a drive letter, whatever kind of volume it is) is stalled as a whole while
// StalledFoldersPerRoot of its folders are, or a look-up of a path right in it blocks that long.
inline constexpr std::chrono::milliseconds LookupDeadline{200};
inline constexpr int32_t StalledFoldersPerRoot = 2;
// How long an answer stands in for a look-up that does not answer by the deadline. Menus opened
// in a row are seconds apart, so a share that answers every look-up late still shows its true
// states; past this, the answer may be wrong (a file created or a share reconnected since), and
// enabled, which still opens what is there, is the safer thing to show.
inline constexpr std::chrono::seconds KeptAnswerLife{60};
// What the look-ups keep between commands is bounded: the roots asked about (each with the speed
// of its folders' answers) and the latest answers. Past twice these, the longest unused roots that
// no look-up holds and the oldest answers are dropped down to them; an answer older than
// KeptAnswerLife goes at that time too. A dropped root only starts again as a slow one.
inline constexpr size_t MostRoots = 256;
inline constexpr size_t MostKeptAnswers = 8192;
// The folders of one root whose answers' speed is kept; past it they are forgotten together.
inline constexpr size_t MostFolderAnswers = 256;
// The most look-ups at once on one root, besides those of its stalled folders, and in one folder:
// MaxRootLookups until it has answered, MaxFastRootLookups while its answers come within
// FastAnswer of each other and each took less (a share far away answers each look-up late but
// many at once; 32 measured no faster than 16). The folder with the fewest running goes first,
// so that one that blocks takes few of its root's threads before it counts as stalled.
inline constexpr int32_t MaxRootLookups = 4;
inline constexpr int32_t MaxFastRootLookups = 16;
inline constexpr std::chrono::milliseconds FastAnswer{50};
// The most look-up threads at once besides those held by stalled folders and roots, so that other
// roots always have threads, whatever the stalled ones do.
inline constexpr int32_t MaxLookupThreads = 16;
// A command has one look-up thread per core; while look-ups that a new thread could take still
// wait and every thread blocks, it doubles them every LookupThreadStep. A thread ends as soon as
// it has nothing to do and no command is open, so that the module can be unloaded at once.
inline constexpr std::chrono::milliseconds LookupThreadStep{10};

// Path as a look-up asks it: a path that does not fit the path field, drive or UNC, in the long
// form, its separators and its "." and ".." put in as the system would; any other as it is.
[[nodiscard]] std::u16string LookupForm(std::u16string_view Path);

// The look-ups of one command. Each path is asked as soon as it is known and its answer waited
// for only when it is needed, never past the deadline. Every path of a healthy root is asked, up
// to its bound at once, on every command; a path of a stalled folder or root is not asked until
// it answers, while the other folders of its root go on. A path still being looked up for an
// earlier command is not asked again: this command waits for that look-up. Every answer, also one
// that comes after its command stopped waiting, is kept with the time it came, the latest for
// each path: where a path's look-up has not answered by the deadline, or was not started, its
// kept answer is used while younger than KeptAnswerLife, else it is Unanswered. Look-ups not
// started by the deadline, or when this goes, are dropped.
class TTargetLookups {
public:
  // Makes the threads ready, so that they have started by the time the paths are known.
  explicit TTargetLookups(LookupClock::time_point Deadline);
  TTargetLookups(const TTargetLookups&) = delete;
  TTargetLookups& operator=(const TTargetLookups&) = delete;
  ~TTargetLookups();

  // Starts the look-up of Path (absolute); the ticket for its answer.
  [[nodiscard]] size_t Ask(std::u16string_view Path);
  // The answer for Ticket, waiting for it until the deadline at most.
  [[nodiscard]] TargetState Answer(size_t Ticket);
  // Hands the command's other work off the editor's thread to the look-up threads, which are
  // then started already: no thread is started for it alone.
  [[nodiscard]] static platform::WorkStarter Starter();

private:
  struct TAsked;
  LookupClock::time_point FDeadline;
  std::unique_ptr<TAsked> FAsked;
};

// The states of Paths, one per path, in order: all asked at once, answered by Deadline.
[[nodiscard]] std::vector<TargetState> LookUpTargets(const std::vector<std::u16string>& Paths,
                                                     LookupClock::time_point Deadline);

// The look-up threads still at work, of every command so far; 0 once all have ended.
[[nodiscard]] int32_t LookupThreads();
// How much the look-ups keep now, for the bounds above.
struct LookupStateSize {
  size_t Roots = 0, FolderAnswers = 0, KeptAnswers = 0;
};
[[nodiscard]] LookupStateSize LookupState();

// Frees what the look-ups keep, kept answers too. Only while LookupThreads() is 0: when the
// module is unloaded.
void ReleaseLookups() noexcept;

} // namespace marigold::plugin
