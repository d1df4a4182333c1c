// How often the favourite chosen next is among the ten that Frequent shows, for both rankers
// (and, for scale, the ten used last), on five replayed fortnights of choices. A trace, seeded:
// 150 favourites of Zipf popularity (s = 1); each working day a working set of 8 that keeps 5 of
// the day before and draws 3 afresh by popularity; 40 to 80 choices a day between 9:00 and
// 18:00, two in three from the working set (Zipf over it), one in three by popularity; no
// choices at weekends. The first week fills the store; the second is counted.
#include "lib/UsageStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace marigold;

namespace {

constexpr int Favourites = 150, WorkingSet = 8, Kept = 5;

struct Choice {
  UsageTime When;
  int Favourite;
};

std::vector<Choice> Trace(unsigned Seed) {
  std::mt19937 Engine(Seed);
  const auto Zipf = [](int N) {
    std::vector<double> Weights;
    for (int I = 1; I <= N; ++I)
      Weights.push_back(1.0 / I);
    return std::discrete_distribution<int>(Weights.begin(), Weights.end());
  };
  auto Popular = Zipf(Favourites), InSet = Zipf(WorkingSet);
  std::vector<int> Set;
  while (Set.size() < WorkingSet)
    if (const int F = Popular(Engine); std::ranges::find(Set, F) == Set.end())
      Set.push_back(F);
  std::vector<Choice> Out;
  const UsageTime Monday{std::chrono::sys_days{std::chrono::year{2026} / 11 / 2}};
  for (int Day = 0; Day < 14; ++Day) {
    if (Day % 7 >= 5)
      continue;
    std::ranges::shuffle(Set, Engine);
    Set.resize(Kept);
    while (Set.size() < WorkingSet)
      if (const int F = Popular(Engine); std::ranges::find(Set, F) == Set.end())
        Set.push_back(F);
    const int Count = std::uniform_int_distribution<int>(40, 80)(Engine);
    std::vector<int> Seconds;
    for (int I = 0; I < Count; ++I)
      Seconds.push_back(std::uniform_int_distribution<int>(9 * 3600, 18 * 3600)(Engine));
    std::ranges::sort(Seconds);
    for (const int S : Seconds) {
      const int F = std::uniform_int_distribution<int>(0, 2)(Engine) < 2 ? Set[InSet(Engine)]
                                                                         : Popular(Engine);
      Out.push_back({Monday + std::chrono::days(Day) + std::chrono::seconds(S), F});
    }
  }
  return Out;
}

std::u16string KeyOf(int Favourite) {
  return u"%USERPROFILE%\\Documents\\file" + std::u16string(1, char16_t(u'A' + Favourite % 26)) +
         std::u16string(1, char16_t(u'a' + Favourite / 26)) + u".txt";
}

struct Hits {
  int Total = 0, Decay = 0, Aging = 0, Recent = 0;
};

Hits Replay(unsigned Seed) {
  const std::vector<Choice> Choices = Trace(Seed);
  const UsageTime Counted = Choices.front().When + std::chrono::days(7);
  std::map<std::u16string, UsageEntry> Uses;
  std::map<std::u16string, size_t> LastChoice;
  int Total = 0, DecayHits = 0, AgingHits = 0, RecentHits = 0;
  for (size_t I = 0; I < Choices.size(); ++I) {
    const auto& [When, Favourite] = Choices[I];
    const std::u16string Key = KeyOf(Favourite);
    if (When >= Counted) {
      // The entries as the store reads them: by last use, newest first.
      std::vector<UsageEntry> Entries;
      for (const auto& [K, E] : Uses)
        Entries.push_back(E);
      std::ranges::sort(Entries, std::greater<>(),
                        [&](const UsageEntry& E) { return LastChoice[E.Key]; });
      const auto In = [&](const std::vector<std::u16string>& Top) {
        return std::ranges::find(Top, Key) != Top.end();
      };
      ++Total;
      DecayHits += In(TopKeys(Entries, Ranker::Decay, When, 10));
      AgingHits += In(TopKeys(Entries, Ranker::Aging, When, 10));
      std::vector<std::u16string> Last;
      for (size_t K = 0; K < std::min<size_t>(10, Entries.size()); ++K)
        Last.push_back(Entries[K].Key);
      RecentHits += In(Last);
    }
    UsageEntry& E = Uses[Key];
    E.Key = Key;
    ++E.Count;
    E.Latest.insert(E.Latest.begin(), When);
    if (E.Latest.size() > LatestKept)
      E.Latest.pop_back();
    LastChoice[Key] = I;
  }
  return {Total, DecayHits, AgingHits, RecentHits};
}

} // namespace

int main() {
  // Five traces, seeded apart; the figures are over all their counted choices.
  Hits All;
  for (unsigned Seed = 20261102; Seed < 20261107; ++Seed) {
    const Hits One = Replay(Seed);
    All.Total += One.Total;
    All.Decay += One.Decay;
    All.Aging += One.Aging;
    All.Recent += One.Recent;
  }
  const int Total = All.Total, DecayHits = All.Decay, AgingHits = All.Aging,
            RecentHits = All.Recent;
  const auto Percent = [&](int Hits) { return 100.0 * Hits / Total; };
  std::printf("five replayed weeks: %d choices counted (each after a week that fills the store)\n",
              Total);
  std::printf("next choice in the top 10, decay of the last 10 uses (0.975/day): %.1f %%\n",
              Percent(DecayHits));
  std::printf("next choice in the top 10, aging (x4 hour, x2 day, /2 week, /4 after): %.1f %%\n",
              Percent(AgingHits));
  std::printf("next choice among the 10 used last (for scale): %.1f %%\n", Percent(RecentHits));
  return 0;
}
