// A line favourite's line after random edits of its file. The file, seeded: about 2,000 lines
// of C-like code (functions of 5 to 30 lines, one blank line between, braces, returns and blank
// lines repeating throughout). Each of 1,000 trials registers a random line (blank and brace
// lines included), then makes 1 to 3 edits that keep the line itself: 1 to 20 lines inserted or
// deleted anywhere above it, or 1 to 3 lines inserted or deleted right beside it (its context).
// Then 300 trials delete a line whose text the file holds once: it must open as written.
// The search is timed once on a file of about 2 MiB, for scale.
#include "lib/MovedLine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace marigold;

namespace {

std::mt19937 Engine(4040);

int Below(int N) {
  return std::uniform_int_distribution<int>(0, N - 1)(Engine);
}

std::string CodeLine() {
  static const char* const Common[] = {"}", "", "  return 0;", "  }", "  {", "    break;"};
  if (Below(3) == 0)
    return Common[Below(6)];
  std::string Line = "  value" + std::to_string(Below(5000)) + " = call" +
                     std::to_string(Below(300)) + "(x" + std::to_string(Below(50)) + ");";
  return Line;
}

std::vector<std::string> Source(int Lines) {
  std::vector<std::string> Out;
  while (static_cast<int>(Out.size()) < Lines) {
    Out.push_back("int f" + std::to_string(Below(100000)) + "(int x) {");
    for (int I = 5 + Below(26); I > 0; --I)
      Out.push_back(CodeLine());
    Out.push_back("}");
    Out.push_back("");
  }
  return Out;
}

std::string Joined(const std::vector<std::string>& Lines) {
  std::string Out;
  for (const auto& L : Lines)
    (Out += L) += '\n';
  return Out;
}

// Inserts Count new lines before index At; the registered index moves with them.
void Insert(std::vector<std::string>& Lines, size_t At, int Count, size_t& Registered) {
  for (int I = 0; I < Count; ++I)
    Lines.insert(Lines.begin() + static_cast<ptrdiff_t>(At), CodeLine());
  if (At <= Registered)
    Registered += static_cast<size_t>(Count);
}

// Deletes up to Count lines from At on, never the registered one.
void Delete(std::vector<std::string>& Lines, size_t At, int Count, size_t& Registered) {
  const size_t End =
      std::min(At + static_cast<size_t>(Count), At < Registered ? Registered : Lines.size());
  Lines.erase(Lines.begin() + static_cast<ptrdiff_t>(At),
              Lines.begin() + static_cast<ptrdiff_t>(End));
  if (At < Registered)
    Registered -= End - At;
}

// For comparison: line N when it still holds the text, else the nearest line that does, the
// context only breaking ties of distance.
int64_t NearestFirst(const std::vector<std::string>& Lines, const LineContext& R) {
  const auto Holds = [&](int64_t Line) {
    return Line >= 1 && Line <= static_cast<int64_t>(Lines.size()) &&
           Lines[static_cast<size_t>(Line - 1)] == R.Text;
  };
  const auto Score = [&](int64_t Line) {
    int S = 0;
    for (size_t K = 0; K < R.Before.size(); ++K)
      S += Line - 2 - static_cast<int64_t>(K) >= 0 &&
           Lines[static_cast<size_t>(Line - 2) - K] == R.Before[R.Before.size() - 1 - K];
    for (size_t K = 0; K < R.After.size(); ++K)
      S += Line + static_cast<int64_t>(K) < static_cast<int64_t>(Lines.size()) &&
           Lines[static_cast<size_t>(Line) + K] == R.After[K];
    return S;
  };
  for (int64_t D = 0; D <= static_cast<int64_t>(Lines.size()); ++D) {
    const bool Up = Holds(R.Line - D), Down = D > 0 && Holds(R.Line + D);
    if (Up && Down)
      return Score(R.Line + D) > Score(R.Line - D) ? R.Line + D : R.Line - D;
    if (Up || Down)
      return Up ? R.Line - D : R.Line + D;
  }
  return R.Line;
}

} // namespace

int main() {
  int Right = 0, RightNearest = 0, Trials = 1000;
  for (int T = 0; T < Trials; ++T) {
    std::vector<std::string> Lines = Source(2000);
    size_t At = static_cast<size_t>(Below(static_cast<int>(Lines.size())));
    const auto Record = LineContextAt(Joined(Lines), static_cast<int64_t>(At) + 1, u"k");
    for (int E = 1 + Below(3); E > 0; --E) {
      const bool Beside = Below(3) == 0, Inserting = Below(2) == 0;
      const size_t Where = Beside ? (Below(2) == 0 ? (At >= 2 ? At - 2 : 0) + Below(2) : At + 1)
                                  : static_cast<size_t>(Below(static_cast<int>(At) + 1));
      const int Count = Beside ? 1 + Below(3) : 1 + Below(20);
      if (Inserting)
        Insert(Lines, std::min(Where, Lines.size()), Count, At);
      else if (Where != At && Where < Lines.size())
        Delete(Lines, Where, Count, At);
    }
    Right += FindMovedLine(Joined(Lines), *Record) == static_cast<int64_t>(At) + 1;
    RightNearest += NearestFirst(Lines, *Record) == static_cast<int64_t>(At) + 1;
  }
  int Deleted = 0, AsWritten = 0;
  while (Deleted < 300) {
    std::vector<std::string> Lines = Source(2000);
    const auto At = static_cast<size_t>(Below(static_cast<int>(Lines.size())));
    if (std::ranges::count(Lines, Lines[At]) != 1)
      continue;
    const auto Record = LineContextAt(Joined(Lines), static_cast<int64_t>(At) + 1, u"k");
    Lines.erase(Lines.begin() + static_cast<ptrdiff_t>(At));
    size_t Ignored = 0;
    Insert(Lines, static_cast<size_t>(Below(static_cast<int>(At) + 1)), 1 + Below(20), Ignored);
    ++Deleted;
    AsWritten += FindMovedLine(Joined(Lines), *Record) == static_cast<int64_t>(At) + 1;
  }
  std::string Big;
  std::vector<std::string> Lines = Source(120000);
  Big = Joined(Lines);
  const auto Far = LineContextAt(Big, 100000, u"k");
  const auto Start = std::chrono::steady_clock::now();
  const int64_t Found = FindMovedLine(Big, *Far);
  const std::chrono::duration<double, std::milli> Took = std::chrono::steady_clock::now() - Start;
  std::printf("line following: %d of %d edits above and around the line open at the right line "
              "(%.1f %%)\n",
              Right, Trials, 100.0 * Right / Trials);
  std::printf("the nearest line holding the text, context only breaking ties: %d of %d (%.1f %%)\n",
              RightNearest, Trials, 100.0 * RightNearest / Trials);
  std::printf("a deleted line (text nowhere else): %d of %d open at the line as written\n",
              AsWritten, Deleted);
  std::printf("search in a %.1f MiB file: %.2f ms (line %lld)\n",
              static_cast<double>(Big.size()) / (1024 * 1024), Took.count(),
              static_cast<long long>(Found));
  return 0;
}
