// The finder box's model: opening it over 1,000 favourites (every entry folded once, then the
// first character's ranking) and each keystroke's refiltering over 10,000, ours against a plain
// case-folded substring search over the same entries; and, over a realistic set of 500 nested
// favourites in mixed Japanese and English, how many characters a user types until each
// favourite is the first row (median and 90th percentile).
#include "TextBench.h"
#include "lib/TextFinder.h"

#include <algorithm>
#include <cstdio>
#include <random>

using namespace marigold;

namespace {

// Favourites as people keep them: a few top-level folders, some with subfolders, captions that
// are a document kind with a client, a month or a project, file names in either language.
std::vector<TFinderItem> Favourites(std::size_t Count, unsigned Seed = 11) {
  static constexpr std::u16string_view Folders[] = {u"仕事",    u"個人", u"Projects", u"資料",
                                                    u"Clients", u"経理", u"開発",     u"Archive"};
  static constexpr std::u16string_view Subfolders[] = {
      u"報告書", u"会議", u"Specs", u"見積", u"Drafts", u"2025", u"2026", u"テンプレート"};
  static constexpr std::u16string_view Kinds[] = {
      u"月報",      u"週報",          u"議事録",  u"見積書",       u"請求書",   u"仕様書",
      u"設計書",    u"レポート",      u"メモ",    u"予定表",       u"売上集計", u"Budget",
      u"Roadmap",   u"Meeting notes", u"Invoice", u"Release plan", u"README",   u"ToDo",
      u"Checklist", u"Minutes",       u"ｱﾝｹｰﾄ",   u"マニュアル"};
  static constexpr std::u16string_view Subjects[] = {
      u"A社",      u"B社",   u"東京",   u"大阪", u"Alpha", u"Beta", u"Marigold", u"Web",
      u"サーバー", u"ｻﾎﾟｰﾄ", u"営業部", u"Q1",   u"Q3",    u"5月",  u"12月",     u"v2"};
  static constexpr std::u16string_view FileKinds[] = {
      u"monthly", u"weekly", u"minutes",  u"estimate", u"invoice", u"plan",    u"design",
      u"report",  u"memo",   u"schedule", u"sales",    u"budget",  u"roadmap", u"notes"};
  static constexpr std::u16string_view Extensions[] = {u".xlsx", u".docx", u".txt",
                                                       u".md",   u".pdf",  u".csv"};
  std::mt19937 Engine(Seed);
  auto Pick = [&Engine](const auto& From) {
    return From[std::uniform_int_distribution<std::size_t>(0, std::size(From) - 1)(Engine)];
  };
  auto Below = [&Engine](unsigned N) {
    return std::uniform_int_distribution<unsigned>(0, N - 1)(Engine);
  };
  std::vector<TFinderItem> Items;
  for (std::size_t I = 0; I < Count; ++I) {
    TFinderItem Item;
    const unsigned Depth = Below(10) < 2 ? 0 : Below(10) < 6 ? 1 : 2;
    if (Depth >= 1)
      Item.Context = std::u16string(Pick(Folders)) + u" ▸ ";
    if (Depth == 2)
      Item.Context += std::u16string(Pick(Subfolders)) + u" ▸ ";
    Item.Caption = std::u16string(Pick(Kinds)) + u" " + std::u16string(Pick(Subjects));
    std::u16string Name = std::u16string(Pick(FileKinds)) + u"_" + std::u16string(Pick(Subjects));
    if (Below(3) == 0)
      Name = Item.Caption;
    Item.FileName = Name + std::u16string(Pick(Extensions));
    Items.push_back(std::move(Item));
  }
  return Items;
}

// The contender: lower-case ASCII copies of caption and path, searched for the query as typed.
class PlainFinder {
public:
  explicit PlainFinder(const std::vector<TFinderItem>& Items) {
    for (const TFinderItem& Item : Items)
      FTexts.push_back(Lower(Item.Context + Item.Caption + u" " + Item.FileName));
  }
  std::vector<std::size_t> Find(std::u16string_view Query) const {
    const std::u16string Q = Lower(std::u16string(Query));
    std::vector<std::size_t> Found;
    for (std::size_t I = 0; I < FTexts.size(); ++I)
      if (FTexts[I].find(Q) != std::u16string::npos)
        Found.push_back(I);
    return Found;
  }

private:
  static std::u16string Lower(std::u16string S) {
    for (char16_t& C : S)
      if (C >= u'A' && C <= u'Z')
        C = static_cast<char16_t>(C + 32);
    return S;
  }
  std::vector<std::u16string> FTexts;
};

// What the user types, one keystroke at a time.
constexpr std::u16string_view Keystrokes[] = {u"げ", u"げっ", u"げっぽ", u"げっぽう", u"r",
                                              u"re", u"rep",  u"repo",   u"ﾚﾎﾟ",      u"見積 A"};

void BoxOpen(benchmark::State& State, bool Ours) {
  const std::vector<TFinderItem> Items = Favourites(1000);
  for (auto _ : State) {
    if (Ours) {
      const TTextFinder Finder(Items);
      benchmark::DoNotOptimize(Finder.Find(u"g"));
    } else {
      const PlainFinder Finder(Items);
      benchmark::DoNotOptimize(Finder.Find(u"g"));
    }
  }
}

void Keystroke(benchmark::State& State, bool Ours) {
  const std::vector<TFinderItem> Items = Favourites(10000);
  const TTextFinder Finder(Items);
  const PlainFinder Plain(Items);
  std::size_t Next = 0;
  for (auto _ : State) {
    const std::u16string_view Query = Keystrokes[Next++ % std::size(Keystrokes)];
    if (Ours)
      benchmark::DoNotOptimize(Finder.Find(Query));
    else
      benchmark::DoNotOptimize(Plain.Find(Query));
  }
}

// Characters typed until item Index is the first row, typing From's characters in order, or 0
// when it never is.
std::size_t TypedUntilFirst(const TTextFinder& Finder, std::size_t Index,
                            std::u16string_view From) {
  for (std::size_t Length = 1; Length <= From.size(); ++Length) {
    if (From[Length - 1] == u' ')
      continue;
    const std::vector<std::size_t> Found = Finder.Find(From.substr(0, Length));
    if (!Found.empty() && Found.front() == Index)
      return Length;
  }
  return 0;
}

// Over every favourite: the characters typed by a user who types the caption from its start,
// and by one who types the shortest of the caption, any word of the caption or its folders,
// the file name and the words' first characters; a favourite that no typing brings first (a
// duplicate) is counted apart.
void ReportTyping() {
  const std::vector<TFinderItem> Items = Favourites(500);
  const TTextFinder Finder(Items);
  std::vector<std::size_t> FromStart, AnyWord;
  std::size_t NeverFirst = 0;
  for (std::size_t I = 0; I < Items.size(); ++I) {
    const TFinderItem& Item = Items[I];
    std::vector<std::u16string> Starts = {Item.Caption, Item.FileName};
    const std::u16string Whole = Item.Context + Item.Caption;
    std::u16string Initials(1, Whole.front());
    for (std::size_t At = 1; At < Whole.size(); ++At)
      if (Whole[At - 1] == u' ' && Whole[At] != u' ' && Whole[At] != u'▸') {
        Starts.push_back(Whole.substr(At));
        Initials += Whole[At];
      }
    // The first character of each word, then the rest of the caption's last word.
    Starts.push_back(Initials + Whole.substr(Whole.rfind(u' ') + 2));
    std::size_t Best = 0;
    for (const std::u16string& Start : Starts)
      if (const std::size_t N = TypedUntilFirst(Finder, I, Start); N && (!Best || N < Best))
        Best = N;
    if (!Best) {
      ++NeverFirst;
      continue;
    }
    AnyWord.push_back(Best);
    if (const std::size_t N = TypedUntilFirst(Finder, I, Item.Caption))
      FromStart.push_back(N);
  }
  auto Percentile = [](std::vector<std::size_t> V, double P) {
    std::sort(V.begin(), V.end());
    return V.empty() ? 0 : V[static_cast<std::size_t>(P * static_cast<double>(V.size() - 1) + 0.5)];
  };
  std::printf("Characters typed until a favourite is the first row, 500 nested favourites "
              "(mixed Japanese and English):\n");
  std::printf("  typing the most telling word or initials: median %zu, 90th percentile %zu (goal: "
              "median <= 3)\n",
              Percentile(AnyWord, 0.5), Percentile(AnyWord, 0.9));
  std::printf("  typing the caption from its start: median %zu, 90th percentile %zu (%zu of %zu "
              "reachable so)\n",
              Percentile(FromStart, 0.5), Percentile(FromStart, 0.9), FromStart.size(),
              Items.size());
  std::printf("  never first (the same caption, folder and file name twice): %zu\n\n", NeverFirst);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
  ReportTyping();
  benchmark::RegisterBenchmark("BoxOpen/1000/ours", [](auto& S) {
    BoxOpen(S, true);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BoxOpen/1000/plain", [](auto& S) {
    BoxOpen(S, false);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Keystroke/10000/ours", [](auto& S) {
    Keystroke(S, true);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Keystroke/10000/plain", [](auto& S) {
    Keystroke(S, false);
  })->Unit(benchmark::kMillisecond);
  return textbench::Main(argc, argv,
                         {{"BoxOpen/1000: ours / plain (goal: ours < 50 ms)", "BoxOpen/1000/ours",
                           "BoxOpen/1000/plain"},
                          {"Keystroke/10000: ours / plain (goal: ours < 16 ms)",
                           "Keystroke/10000/ours", "Keystroke/10000/plain"}});
}
