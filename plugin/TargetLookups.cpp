#include "plugin/TargetLookups.h"

#include "base/LongPath.h"
#include "lib/FileNameUnit.h"
#include "platform/Files.h"
#include "platform/Threads.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

namespace marigold::plugin {
namespace {

// Key: a path's CaseFoldedPath. '\\SERVER\SHARE' or 'C:'; any other form is a root of its own.
std::u16string_view RootOf(std::u16string_view Key) {
  if (StartsWithUNCPrefix(Key)) {
    const size_t Server = Key.find(u'\\', 2);
    return Key.substr(0, Server == Key.npos ? Server : Key.find(u'\\', Server + 1));
  }
  return StartsWithDrivePrefix(Key) ? Key.substr(0, 2) : Key;
}

// The folder Key lies in, the unit that stalls; Root itself for a path right in it.
std::u16string_view FolderOf(std::u16string_view Key, std::u16string_view Root) {
  const size_t Name = FileNameStart(Key);
  return Name <= Root.size() + 1 ? Root : Key.substr(0, Name - 1);
}

struct TRoot;

struct TLookup {
  std::u16string Form;               // LookupForm of the path
  std::u16string Key;                // CaseFoldedPath
  std::u16string Folder;             // FolderOf(Key)
  std::shared_ptr<TRoot> Root;       // kept alive for it though the service drops the root
  uint64_t Order;                    // the earliest asked starts first
  LookupClock::time_point Deadline;  // of the command that waits for it
  LookupClock::time_point Started{}; // when its file-system call began, while it runs
  bool Running = false, Done = false;
  bool Abandoned = false; // its command no longer waits: not started, it is dropped
  bool Awaited = false;   // its command waits for it now
  TargetState State = TargetState::Unanswered; // once Done
};
using LookupRef = std::shared_ptr<TLookup>;

struct TRoot {
  std::u16string Name; // its key in the service's map
  std::deque<LookupRef> Waiting;
  std::vector<LookupRef> Running;
  // How long its last look-up took, and each folder's; none yet counts as slow.
  LookupClock::duration LastAnswer = LookupDeadline;
  std::map<std::u16string, LookupClock::duration, std::less<>> FolderAnswers;
  LookupClock::time_point LastAnswered{}; // when its last look-up ended
  LookupClock::time_point LastUsed{};     // when a look-up was last asked or answered on it

  // The most look-ups at once in Folder: as many as in a fast root while its last answer came
  // within FastAnswer and none of its look-ups runs longer.
  int32_t FolderBound(std::u16string_view Folder, LookupClock::time_point Now) const {
    const auto Last = FolderAnswers.find(Folder);
    const bool Fast = Last != FolderAnswers.end() && Last->second < FastAnswer &&
                      std::ranges::none_of(Running, [&](const LookupRef& Lookup) {
                        return Lookup->Folder == Folder && Now - Lookup->Started >= FastAnswer;
                      });
    return Fast ? MaxFastRootLookups : MaxRootLookups;
  }

  // The folders with a look-up that has run past the deadline, each once.
  std::vector<std::u16string_view> StalledFolders(LookupClock::time_point Now) const {
    std::vector<std::u16string_view> Folders;
    for (const LookupRef& Lookup : Running)
      if (Now - Lookup->Started > LookupDeadline &&
          std::ranges::find(Folders, Lookup->Folder) == Folders.end())
        Folders.push_back(Lookup->Folder);
    return Folders;
  }
  static bool Whole(const std::vector<std::u16string_view>& Folders, std::u16string_view Name) {
    return std::ssize(Folders) >= StalledFoldersPerRoot ||
           std::ranges::find(Folders, Name) != Folders.end();
  }
  bool Stalled(LookupClock::time_point Now) const { return Whole(StalledFolders(Now), Name); }
  // Folder, or the whole root, is stalled.
  bool Stalled(std::u16string_view Folder, LookupClock::time_point Now) const {
    const auto Folders = StalledFolders(Now);
    return Whole(Folders, Name) || std::ranges::find(Folders, Folder) != Folders.end();
  }
  // The running look-ups whose threads are held: all of a stalled root's, those of its stalled
  // folders otherwise.
  int32_t Held(LookupClock::time_point Now) const {
    const auto Folders = StalledFolders(Now);
    if (Whole(Folders, Name))
      return static_cast<int32_t>(Running.size());
    return static_cast<int32_t>(std::ranges::count_if(Running, [&](const LookupRef& Lookup) {
      return std::ranges::find(Folders, Lookup->Folder) != Folders.end();
    }));
  }
  // How many more may run now, besides those held.
  int32_t Room(LookupClock::time_point Now, const std::vector<std::u16string_view>& Folders) const {
    if (Whole(Folders, Name))
      return 0;
    // Fast while its answers come fast, even beside a folder that blocks: that one holds only
    // its own bound.
    const bool Fast =
        LastAnswer < FastAnswer && (Running.empty() || Now - LastAnswered < FastAnswer);
    const auto Counted = std::ranges::count_if(Running, [&](const LookupRef& Lookup) {
      return std::ranges::find(Folders, Lookup->Folder) == Folders.end();
    });
    return (Fast ? MaxFastRootLookups : MaxRootLookups) - static_cast<int32_t>(Counted);
  }
  // How many of the waiting look-ups may start now, up to Limit.
  int32_t Startable(LookupClock::time_point Now, int32_t Limit) const {
    if (Waiting.empty())
      return 0;
    const auto Folders = StalledFolders(Now);
    Limit = std::min(Limit, Room(Now, Folders));
    int32_t Count = 0;
    for (auto At = Waiting.begin(); At != Waiting.end() && Count < Limit; ++At)
      Count += std::ranges::find(Folders, (*At)->Folder) == Folders.end();
    return Count;
  }
  // The waiting look-up to start next, Waiting.end() when none may: of the folder with the fewest
  // running, the earliest asked, so that a folder that blocks takes few of the root's threads
  // before it counts as stalled.
  std::deque<LookupRef>::iterator Next(LookupClock::time_point Now) {
    if (Waiting.empty())
      return Waiting.end();
    const auto Folders = StalledFolders(Now);
    if (Room(Now, Folders) <= 0)
      return Waiting.end();
    auto Best = Waiting.end();
    ptrdiff_t BestRunning = 0;
    for (auto At = Waiting.begin(); At != Waiting.end(); ++At) {
      const std::u16string_view Folder = (*At)->Folder;
      if (std::ranges::find(Folders, Folder) != Folders.end())
        continue;
      const ptrdiff_t InFolder = std::ranges::count_if(
          Running, [Folder](const LookupRef& Lookup) { return Lookup->Folder == Folder; });
      if (InFolder >= FolderBound(Folder, Now))
        continue;
      if (Best == Waiting.end() || InFolder < BestRunning) {
        Best = At;
        BestRunning = InFolder;
      }
      if (BestRunning == 0)
        break; // none comes before it
    }
    return Best;
  }
};

// The long form wants the path as the system would have made it of the short one: one kind of
// separator, no empty, "." or ".." component.
std::u16string LongForm(std::u16string_view Prefix, std::u16string_view Rest, size_t Fixed) {
  std::vector<std::u16string_view> Parts;
  for (size_t At = 0; At <= Rest.size();) {
    size_t End = Rest.find(u'\\', At);
    if (End == Rest.npos)
      End = Rest.size();
    const std::u16string_view Part = Rest.substr(At, End - At);
    if (Part == u"..") {
      if (Parts.size() > Fixed)
        Parts.pop_back();
    } else if (!Part.empty() && Part != u".") {
      Parts.push_back(Part);
    }
    At = End + 1;
  }
  std::u16string Form(Prefix);
  for (size_t I = 0; I < Parts.size(); ++I) {
    if (I > 0)
      Form += u'\\';
    Form += Parts[I];
  }
  if (!Rest.empty() && Rest.back() == u'\\')
    Form += u'\\';
  return Form;
}

TargetState StateOf(std::u16string_view Form) {
  const auto Attributes = platform::FileAttributes(Form);
  if (!Attributes)
    // Only an error that says the target is not there grays it; a refusal tells nothing.
    return platform::IsAbsent(Attributes.Error()) ? TargetState::Missing : TargetState::Unanswered;
  return (*Attributes & platform::AttributeDirectory) ? TargetState::Folder : TargetState::File;
}

// Every command's look-ups: the roots with their queues, the threads working them, and the kept
// answers. Never destroyed while a look-up runs: the threads work on it after their command has
// returned.
class TLookupService {
public:
  TLookupService() = default;
  TLookupService(const TLookupService&) = delete;
  TLookupService& operator=(const TLookupService&) = delete;
  // A look-up left waiting holds its root, which holds it: the pair goes only when cut here.
  ~TLookupService() {
    for (auto& [Name, Root] : FRoots) {
      Root->Waiting.clear();
      Root->Running.clear();
    }
  }
  // A command begins: threads ready for its look-ups, one per core that is not busy.
  void Open();
  // Job on one of the threads, before any look-up: a command's other work off the editor's
  // thread takes a thread already started. False when no thread runs or can start.
  bool Run(std::function<void()> Job);
  // A look-up of Path (its key Key) for a command opened at Opened that waits until Deadline;
  // nullptr when its folder or root was stalled when the command opened.
  LookupRef Ask(std::u16string_view Path, std::u16string Key, LookupClock::time_point Opened,
                LookupClock::time_point Deadline);
  // Lookup's answer, waiting until Deadline at most; where none came by then (or no Lookup was
  // started), the kept answer for Key while it is recent.
  TargetState Answer(const std::u16string& Key, TLookup* Lookup, LookupClock::time_point Deadline);
  // A command ends: Lookups are no longer waited for; those not started are dropped, the others
  // answer late.
  void Close(const std::vector<LookupRef>& Lookups);
  int32_t Threads() {
    const platform::LockHeld Guard(FLock);
    return FThreads;
  }
  LookupStateSize State();
  // After a command has let go of its look-ups: what is past the bounds goes (Prune).
  void Forget() {
    const platform::LockHeld Guard(FLock);
    Prune(LookupClock::now());
  }

private:
  // The look-up to start now; nullptr when none may.
  LookupRef Next(LookupClock::time_point Now);
  // Up to Limit look-ups could start now.
  int32_t Startable(LookupClock::time_point Now, int32_t Limit);
  // A new thread working the queues, unless MaxLookupThreads run besides those held by stalled
  // folders and roots; false when none started.
  bool StartThread();
  void Work();
  // Lookup answered State at Now.
  void Finish(const LookupRef& Lookup, TargetState State, LookupClock::time_point Now);
  // The latest answer for Key if it came within KeptAnswerLife of Now, else Unanswered.
  TargetState Kept(const std::u16string& Key, LookupClock::time_point Now);

  struct TKept {
    TargetState State;
    LookupClock::time_point Came;
  };

  // Drops roots without look-ups, the longest unused first, once there are twice MostRoots, down
  // to MostRoots (a file naming 100,000 shares would otherwise make every later look-up walk
  // them all); and kept answers the same way by MostKeptAnswers, the oldest first.
  void Prune(LookupClock::time_point Now);

  platform::ThreadLock FLock;
  platform::ThreadSignal FAnswered, FWorkArrived;
  // A root's look-ups share it, so one dropped here stays alive for them.
  std::map<std::u16string, std::shared_ptr<TRoot>, std::less<>> FRoots;
  std::unordered_map<std::u16string, LookupRef> FAsked; // keys waiting or running
  std::unordered_map<std::u16string, TKept> FKept;      // keys: the latest answer of each
  std::deque<std::function<void()>> FJobs;
  size_t FPruneRootsAt = 2 * MostRoots;
  uint64_t FOrder = 0;
  LookupClock::time_point FLastStart; // of threads started because every other one was busy
  int32_t FThreads = 0, FBusy = 0, FIdle = 0, FOpenCommands = 0;
};

LookupRef TLookupService::Next(LookupClock::time_point Now) {
  // The root with the fewest running first, so that a root that blocks does not keep the others
  // waiting while it is not stalled yet; among those, the earliest asked.
  TRoot* First = nullptr;
  std::deque<LookupRef>::iterator FirstAt;
  for (auto& [Name, Shared] : FRoots) {
    TRoot& Root = *Shared;
    // Nobody waits for these any more: started now, they would only keep the threads busy.
    while (!Root.Waiting.empty() && Now >= Root.Waiting.front()->Deadline) {
      FAsked.erase(Root.Waiting.front()->Key);
      Root.Waiting.pop_front();
    }
    const auto At = Root.Next(Now);
    if (At == Root.Waiting.end())
      continue;
    if (!First || std::pair(Root.Running.size(), (*At)->Order) <
                      std::pair(First->Running.size(), (*FirstAt)->Order)) {
      First = &Root;
      FirstAt = At;
    }
  }
  if (!First)
    return nullptr;
  LookupRef Lookup = std::move(*FirstAt);
  First->Waiting.erase(FirstAt);
  return Lookup;
}

int32_t TLookupService::Startable(LookupClock::time_point Now, int32_t Limit) {
  int32_t Count = 0;
  for (auto& [Name, Root] : FRoots)
    Count += Root->Startable(Now, Limit - Count);
  return Count;
}

bool TLookupService::StartThread() {
  const auto Now = LookupClock::now();
  int32_t Held = 0;
  for (const auto& [Name, Root] : FRoots)
    Held += Root->Held(Now);
  if (FThreads - Held >= MaxLookupThreads)
    return false;
  ++FThreads;
  if (platform::Failed(platform::StartDetachedThread([this] { Work(); }))) {
    --FThreads; // none now: what is not answered by the deadline stays Unanswered
    return false;
  }
  return true;
}

void TLookupService::Work() {
  platform::LockHeld Guard(FLock);
  // The clock is read twice a look-up (under Wine it costs a call into the system): when its
  // call begins and when it ends.
  for (auto Now = LookupClock::now();;) {
    if (!FJobs.empty()) {
      const std::function<void()> Job = std::move(FJobs.front());
      FJobs.pop_front();
      ++FBusy;
      {
        const platform::LockReleased Out(Guard);
        try {
          Job();
        } catch (...) { // a job reports through what it shares; the thread goes on
        }
      }
      --FBusy;
      Now = LookupClock::now();
      continue;
    }
    const LookupRef Lookup = Next(Now);
    if (!Lookup) {
      // Nothing to do: wait only while a command may still ask, so that an unloaded module
      // is not kept in memory by threads that wait for nothing.
      if (FOpenCommands == 0)
        break;
      ++FIdle;
      FWorkArrived.Wait(Guard);
      --FIdle;
      Now = LookupClock::now();
      continue;
    }
    ++FBusy;
    Lookup->Running = true;
    Lookup->Root->Running.push_back(Lookup);
    // Stalled counts the time inside the file system only: a thread that waited for the lock or
    // a core (a busy machine) is not a folder that blocks.
    Lookup->Started = LookupClock::now();
    TargetState State = TargetState::Unanswered;
    {
      const platform::LockReleased Out(Guard);
      State = StateOf(Lookup->Form);
      Now = LookupClock::now();
    }
    --FBusy;
    Finish(Lookup, State, Now);
  }
  --FThreads;
}

void TLookupService::Finish(const LookupRef& Lookup, TargetState State,
                            LookupClock::time_point Now) {
  std::erase(Lookup->Root->Running, Lookup);
  Lookup->Root->LastAnswer = Now - Lookup->Started;
  Lookup->Root->LastAnswered = Now;
  // A root with more folders than that only forgets how fast they were: they start slow again.
  if (Lookup->Root->FolderAnswers.size() >= MostFolderAnswers)
    Lookup->Root->FolderAnswers.clear();
  Lookup->Root->FolderAnswers.insert_or_assign(Lookup->Folder, Now - Lookup->Started);
  Lookup->Root->LastUsed = Now;
  FAsked.erase(Lookup->Key);
  Lookup->Running = false;
  Lookup->Done = true;
  Lookup->State = State;
  // Late or not, it is the latest word on the path, for the commands whose own look-up of it
  // does not answer in time.
  FKept.insert_or_assign(Lookup->Key, TKept{State, Now});
  if (FKept.size() >= 2 * MostKeptAnswers)
    Prune(Now);
  if (Lookup->Awaited)
    FAnswered.NotifyAll();
  // A root or folder that answers may let more than this thread's next look-up start.
  if (FIdle > 0)
    FWorkArrived.NotifyAll();
}

void TLookupService::Open() {
  const platform::LockHeld Guard(FLock);
  ++FOpenCommands;
  Prune(LookupClock::now());
  static const int32_t Cores = platform::ProcessorCount();
  while (FThreads - FBusy < Cores && StartThread()) {
  }
}

bool TLookupService::Run(std::function<void()> Job) {
  const platform::LockHeld Guard(FLock);
  // Threads not busy take the jobs first; one more starts where each is already spoken for.
  if (FThreads - FBusy <= std::ssize(FJobs) && !StartThread())
    return false;
  FJobs.push_back(std::move(Job));
  if (FIdle > 0)
    FWorkArrived.NotifyOne();
  return true;
}

TargetState TLookupService::Kept(const std::u16string& Key, LookupClock::time_point Now) {
  const auto Kept = FKept.find(Key);
  if (Kept == FKept.end())
    return TargetState::Unanswered;
  if (Now - Kept->second.Came > KeptAnswerLife) {
    FKept.erase(Kept); // it only grows older
    return TargetState::Unanswered;
  }
  return Kept->second.State;
}

LookupRef TLookupService::Ask(std::u16string_view Path, std::u16string Key,
                              LookupClock::time_point Opened, LookupClock::time_point Deadline) {
  std::u16string Form = LookupForm(Path);
  const platform::LockHeld Guard(FLock);
  const std::u16string_view RootName = RootOf(Key);
  auto Found = FRoots.find(RootName);
  if (Found == FRoots.end()) {
    if (FRoots.size() >= FPruneRootsAt)
      Prune(Opened);
    Found = FRoots.emplace(std::u16string(RootName), std::make_shared<TRoot>()).first;
    Found->second->Name = Found->first;
  }
  const std::shared_ptr<TRoot>& Root = Found->second;
  Root->LastUsed = std::max(Root->LastUsed, Opened);
  std::u16string Folder(FolderOf(Key, Root->Name));
  if (Root->Stalled(Folder, Opened))
    return nullptr;
  if (const auto Asked = FAsked.find(Key); Asked != FAsked.end()) {
    // Asked already by a command before this one: this one waits for that look-up instead.
    Asked->second->Abandoned = false;
    Asked->second->Deadline = Deadline;
    return Asked->second;
  }
  auto Lookup = std::make_shared<TLookup>(TLookup{.Form = std::move(Form),
                                                  .Key = Key,
                                                  .Folder = std::move(Folder),
                                                  .Root = Root,
                                                  .Order = FOrder++,
                                                  .Deadline = Deadline});
  Root->Waiting.push_back(Lookup);
  FAsked.emplace(std::move(Key), Lookup);
  if (FIdle > 0)
    FWorkArrived.NotifyOne();
  return Lookup;
}

TargetState TLookupService::Answer(const std::u16string& Key, TLookup* Asked,
                                   LookupClock::time_point Deadline) {
  platform::LockHeld Guard(FLock);
  if (!Asked)
    return Kept(Key, LookupClock::now());
  TLookup& Lookup = *Asked;
  Lookup.Awaited = true; // only this answer wakes the command
  auto Now = LookupClock::now();
  for (; !Lookup.Done && Now < Deadline; Now = LookupClock::now()) {
    // Its folder or root stalled while it waited: it will not start in time.
    if (!Lookup.Running && Lookup.Root->Stalled(Lookup.Folder, Now))
      break;
    // Every thread busy and more to start: as many more as run now, one such step at a time.
    if (Now - FLastStart >= LookupThreadStep && FThreads == FBusy) {
      const int32_t More = Startable(Now, std::max(FThreads, 1));
      for (int32_t I = 0; I < More && StartThread(); ++I)
        FLastStart = Now;
    } else if (FIdle > 0 && Startable(Now, 1) > 0) {
      // A folder that has come to count as stalled freed room on its root: no answer or new
      // look-up tells the idle threads so.
      FWorkArrived.NotifyAll();
    }
    FAnswered.WaitUntil(Guard, std::min(Deadline, Now + LookupThreadStep));
  }
  Lookup.Awaited = false;
  return Lookup.Done ? Lookup.State : Kept(Key, Now);
}

void TLookupService::Close(const std::vector<LookupRef>& Lookups) {
  const platform::LockHeld Guard(FLock);
  for (const LookupRef& Lookup : Lookups)
    Lookup->Abandoned = !Lookup->Done;
  for (auto& [Name, Root] : FRoots)
    std::erase_if(Root->Waiting, [this](const LookupRef& Lookup) {
      if (!Lookup->Abandoned)
        return false;
      FAsked.erase(Lookup->Key);
      return true;
    });
  if (--FOpenCommands == 0)
    FWorkArrived.NotifyAll(); // idle threads end
}

void TLookupService::Prune(LookupClock::time_point Now) {
  if (FRoots.size() > MostRoots) {
    // Only a root no look-up holds: its waiting and running ones, and those a command still
    // waits for, point into it and read its stalls.
    std::vector<decltype(FRoots)::iterator> Idle;
    for (auto At = FRoots.begin(); At != FRoots.end(); ++At)
      if (At->second.use_count() == 1 && At->second->Waiting.empty() && At->second->Running.empty())
        Idle.push_back(At);
    const size_t Drop = std::min(Idle.size(), FRoots.size() - MostRoots);
    std::ranges::nth_element(Idle, Idle.begin() + static_cast<std::ptrdiff_t>(Drop), {},
                             [](const auto& At) { return At->second->LastUsed; });
    for (size_t I = 0; I < Drop; ++I)
      FRoots.erase(Idle[I]);
  }
  // Those still held count once more, so that they do not make every new root prune again.
  FPruneRootsAt = std::max(2 * MostRoots, 2 * FRoots.size());
  if (FKept.size() > MostKeptAnswers) {
    std::vector<decltype(FKept)::iterator> Kept;
    for (auto At = FKept.begin(); At != FKept.end(); ++At)
      Kept.push_back(At);
    const size_t Drop = Kept.size() - MostKeptAnswers;
    std::ranges::nth_element(Kept, Kept.begin() + static_cast<std::ptrdiff_t>(Drop), {},
                             [](const auto& At) { return At->second.Came; });
    for (size_t I = 0; I < Drop; ++I)
      FKept.erase(Kept[I]);
  }
  std::erase_if(FKept, [Now](const auto& Kept) { return Now - Kept.second.Came > KeptAnswerLife; });
}

LookupStateSize TLookupService::State() {
  const platform::LockHeld Guard(FLock);
  LookupStateSize Size{FRoots.size(), 0, FKept.size()};
  for (const auto& [Name, Root] : FRoots)
    Size.FolderAnswers += Root->FolderAnswers.size();
  return Size;
}

// Deliberately not a static object: at process exit the threads may have been stopped anywhere,
// and their state is better left alone than destroyed.
TLookupService* Service = nullptr;

TLookupService& TheService() {
  if (!Service)
    Service = new TLookupService;
  return *Service;
}

} // namespace

struct TTargetLookups::TAsked {
  struct TTicket {
    std::u16string Key;
    LookupRef Lookup; // nullptr: not asked, its folder or root stalled
  };
  std::vector<TTicket> Tickets;
  std::unordered_map<std::u16string, size_t> ByKey; // a path asked twice is one look-up
  std::vector<LookupRef> Started;
  LookupClock::time_point Opened = LookupClock::now();
};

TTargetLookups::TTargetLookups(LookupClock::time_point Deadline)
    : FDeadline(Deadline), FAsked(std::make_unique<TAsked>()) {
  TheService().Open();
}

TTargetLookups::~TTargetLookups() {
  TheService().Close(FAsked->Started);
  FAsked.reset(); // its look-ups no longer hold their roots
  // Here rather than when the next command opens, where it would take from that one's deadline.
  TheService().Forget();
}

size_t TTargetLookups::Ask(std::u16string_view Path) {
  std::u16string Key = CaseFoldedPath(Path);
  if (const auto Known = FAsked->ByKey.find(Key); Known != FAsked->ByKey.end())
    return Known->second;
  LookupRef Lookup = TheService().Ask(Path, Key, FAsked->Opened, FDeadline);
  if (Lookup)
    FAsked->Started.push_back(Lookup);
  FAsked->ByKey.emplace(Key, FAsked->Tickets.size());
  FAsked->Tickets.push_back({std::move(Key), std::move(Lookup)});
  return FAsked->Tickets.size() - 1;
}

platform::WorkStarter TTargetLookups::Starter() {
  return [](std::function<void()> Job) { return TheService().Run(std::move(Job)); };
}

TargetState TTargetLookups::Answer(size_t Ticket) {
  const auto& Asked = FAsked->Tickets.at(Ticket);
  return TheService().Answer(Asked.Key, Asked.Lookup.get(), FDeadline);
}

std::u16string LookupForm(std::u16string_view Path) {
  if (FitsPathField(Path) || Path.starts_with(LongPrefix))
    return std::u16string(Path);
  std::u16string Unified(Path);
  std::ranges::replace(Unified, u'/', u'\\');
  if (StartsWithUNCPrefix(Unified))
    return LongForm(LongUncPrefix, std::u16string_view(Unified).substr(2), 2);
  if (StartsWithDrivePrefix(Unified) && Unified.size() > 2)
    return LongForm(std::u16string(LongPrefix) + Unified.substr(0, 3),
                    std::u16string_view(Unified).substr(3), 0);
  return std::u16string(Path); // relative: the system's rules for it stand
}

std::vector<TargetState> LookUpTargets(const std::vector<std::u16string>& Paths,
                                       LookupClock::time_point Deadline) {
  TTargetLookups Lookups(Deadline);
  std::vector<size_t> Tickets;
  for (const std::u16string& Path : Paths)
    Tickets.push_back(Lookups.Ask(Path));
  std::vector<TargetState> States;
  for (const size_t Ticket : Tickets)
    States.push_back(Lookups.Answer(Ticket));
  return States;
}

int32_t LookupThreads() {
  return Service ? Service->Threads() : 0;
}

LookupStateSize LookupState() {
  return Service ? Service->State() : LookupStateSize{};
}

void ReleaseLookups() noexcept {
  delete Service;
  Service = nullptr;
}

} // namespace marigold::plugin
