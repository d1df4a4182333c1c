// Eight processes append 1,000 uses each to one usage store on the stand-in's disk, one record
// of about 300 bytes at a time, so that the store passes its bound and compacts again and again
// while the others append. Prints the uses lost (written minus counted) and the records torn.
#include "lib/UsageStore.h"
#include "platform/standin/FilesStandIn.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace marigold;

// The environment handed on to each spawned writer.
extern char** environ;

namespace {

// Each writer cycles through 10 keys of its own, so the store ends up with 80 distinct keys.
constexpr int Writers = 8, Each = 1000, KeysEach = 10;
constexpr std::u16string_view Folder = u"C:\\Users\\u\\AppData\\Local\\Marigold";
// Every record carries the same fixed time.
const UsageTime Now{std::chrono::seconds(1'800'000'000)};

int Write(int Writer) {
  UsageStore Store{std::u16string(Folder), 600'000};
  const std::u16string Padding(260, u'p');
  int Failed = 0;
  for (int I = 0; I < Each; ++I) {
    // A letter per writer, a digit from I % 10 and 260 padding units: writer 2 at I = 13 writes
    // "C3" followed by 260 'p'.
    const std::u16string Key =
        std::u16string(1, char16_t(u'A' + Writer)) + char16_t(u'0' + I % KeysEach) + Padding;
    // A call counts as failed whenever its result converts to true.
    Failed += static_cast<bool>(Store.Record(UsageKind::Opened, Key, Now));
  }
  return Failed == 0 ? 0 : 1;
}

} // namespace

int main(int Count, char** Arguments) {
  if (Count == 4 && std::string(Arguments[1]) == "--writer") {
    platform::standin::SetDriveRoot(Arguments[2]);
    return Write(std::atoi(Arguments[3]));
  }
  // Named after the process id, so runs at the same time use separate roots.
  const std::filesystem::path Root =
      std::filesystem::temp_directory_path() / ("usage-writers-" + std::to_string(getpid()));
  // Only the folders up to Local are created here; the Marigold folder itself is not.
  std::filesystem::create_directories(Root / "C/Users/u/AppData/Local");
  platform::standin::SetDriveRoot(Root.string());
  std::vector<pid_t> Children;
  for (int W = 0; W < Writers; ++W) {
    // Each child runs this same program again through /proc/self/exe, with the arguments that
    // child mode expects.
    std::string Self = "/proc/self/exe", Flag = "--writer", Where = Root.string(),
                Which = std::to_string(W);
    char* Argv[] = {Self.data(), Flag.data(), Where.data(), Which.data(), nullptr};
    pid_t Child = 0;
    if (posix_spawn(&Child, "/proc/self/exe", nullptr, nullptr, Argv, environ) != 0) {
      std::perror("posix_spawn");
      return 2;
    }
    Children.push_back(Child);
  }
  int FailedWriters = 0;
  for (const pid_t Child : Children) {
    int Status = 0;
    waitpid(Child, &Status, 0);
    // A child counts as failed unless it exited normally with status 0.
    FailedWriters += !(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  }
  // Read only after every child has been waited for, so no writer is still appending.
  const auto Log = UsageStore{std::u16string(Folder)}.Read();
  if (!Log) {
    std::fprintf(stderr, "the store cannot be read\n");
    return 2;
  }
  // Each use that is counted adds to its entry's Count; the uses lost are the 8,000 written minus
  // this sum.
  uint64_t Counted = 0;
  for (const UsageEntry& E : Log->Entries)
    Counted += E.Count;
  // Taken before remove_all deletes the root.
  const auto Size = std::filesystem::file_size(Root / "C/Users/u/AppData/Local/Marigold/usage.log");
  std::filesystem::remove_all(Root);
  std::printf("%d processes x %d records (%d keys, %.0f KiB written, store %.0f KiB at the end)\n",
              Writers, Each, Writers * KeysEach, Writers * Each * 290 / 1024.0,
              static_cast<double>(Size) / 1024);
  std::printf("lost: %lld, torn: %zu, writers that saw an error: %d\n",
              static_cast<long long>(Writers * Each) - static_cast<long long>(Counted),
              Log->Skipped, FailedWriters);
  return 0;
}
