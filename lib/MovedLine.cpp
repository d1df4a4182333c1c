/*
 * Splits the file into lines, scores each line whose text equals the record's by how many
 * neighbouring lines match the kept context, and keeps the best, breaking ties by distance from
 * the line written.
 */
#include "lib/MovedLine.h"

#include <cstdlib>
#include <vector>

namespace marigold {
namespace {

std::vector<std::string_view> LinesOf(std::string_view File) {
  std::vector<std::string_view> Lines;
  for (size_t Start = 0; Start < File.size();) {
    const size_t End = std::min(File.find('\n', Start), File.size());
    std::string_view Text = File.substr(Start, End - Start);
    if (!Text.empty() && Text.back() == '\r')
      Text.remove_suffix(1);
    Lines.push_back(Text);
    Start = End + 1;
  }
  return Lines;
}

int ContextScore(const std::vector<std::string_view>& Lines, size_t At, const LineContext& R) {
  int Score = 0;
  // Before is matched backwards from the line just above At: with Before {"x","y"}, Lines[At-1] is
  // checked against "y" and Lines[At-2] against "x"; both loops stop at the file's edges.
  for (size_t K = 0; K < R.Before.size() && K < At; ++K)
    Score += Lines[At - 1 - K] == R.Before[R.Before.size() - 1 - K];
  for (size_t K = 0; K < R.After.size() && At + 1 + K < Lines.size(); ++K)
    Score += Lines[At + 1 + K] == R.After[K];
  return Score;
}

} // namespace

int64_t FindMovedLine(std::string_view File, const LineContext& Record) {
  const std::vector<std::string_view> Lines = LinesOf(File);
  const int64_t Written = Record.Line;
  int64_t Best = 0;
  int BestScore = -1;
  for (size_t I = 0; I < Lines.size(); ++I) {
    if (Lines[I] != Record.Text)
      continue;
    const int Score = ContextScore(Lines, I, Record);
    const auto Line = static_cast<int64_t>(I) + 1;
    if (Score > BestScore ||
        (Score == BestScore && std::llabs(Line - Written) < std::llabs(Best - Written))) {
      Best = Line;
      BestScore = Score;
    }
  }
  return Best > 0 ? Best : Written;
}

} // namespace marigold
