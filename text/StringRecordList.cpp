/*
 * Keeps an ordered list of heap-allocated strings behind the untyped slots of TListClone, and
 * splits text into such items. TRecordList creates a cell for each added item and deletes it on
 * Delete, Clear and destruction, so every slot must point at a cell made here.
 * TCommonStringRecordList builds its text views from those cells and fills the list through
 * SplitText. SplitText uses StartScan to jump between positions where a delimiter could begin,
 * then tries the delimiters there in array order.
 */
#include "text/StringRecordList.h"

#include "text/StringSearchUnit.h"
#include "text/StringUnit.h"

#include <array>
#include <memory>
#include <utility>

namespace marigold {

namespace {

using StringCell = std::u16string;

// Finds the next position holding the first unit of some delimiter: only there can a delimiter
// match. A filter on the low byte rejects almost every other unit in one load.
class StartScan {
public:
  // Only distinct first units of non-empty delimiters are kept; when every delimiter is empty,
  // Next never finds a position.
  explicit StartScan(const std::vector<std::u16string>& Delimiters) {
    for (const std::u16string& D : Delimiters)
      if (!D.empty() && FUnits.find(D[0]) == std::u16string::npos) {
        FUnits += D[0];
        FMaybe[D[0] & 0xFF] = true;
      }
  }

  size_t Next(std::u16string_view Value, size_t From) const {
    for (size_t I = From; I < Value.size(); ++I) {
      const char16_t C = Value[I];
      // FMaybe can be true for a unit that merely shares its low byte with a first unit, so FUnits
      // confirms the hit.
      if (FMaybe[C & 0xFF] && FUnits.find(C) != std::u16string::npos)
        return I;
    }
    return std::u16string_view::npos;
  }

private:
  std::u16string FUnits;
  std::array<bool, 256> FMaybe{};
};

} // namespace

const std::vector<std::u16string>& LineBreakDelimiters() {
  static const std::vector<std::u16string> Breaks{u"\r\n", u"\r", u"\n"};
  return Breaks;
}

TRecordList::~TRecordList() {
  Clear();
}

int32_t TRecordList::Add(std::u16string_view Item) {
  return AddString(std::u16string(Item));
}

int32_t TRecordList::AddString(std::u16string Item) {
  // The cell stays owned by Owned until FList.Add returns, so it is freed if Add raises; only
  // after that is ownership handed to the list.
  auto Owned = std::make_unique<StringCell>(std::move(Item));
  int32_t Index = FList.Add(Owned.get());
  (void)Owned.release();
  return Index;
}

void TRecordList::Insert(int32_t Index, std::u16string_view Item) {
  auto Owned = std::make_unique<StringCell>(Item);
  FList.Insert(Index, Owned.get());
  (void)Owned.release();
}

void TRecordList::Delete(int32_t Index) {
  // GetItem raises the list error for a bad Index before Owned takes the cell; Owned frees the
  // string after its slot has left the list.
  std::unique_ptr<StringCell> Owned(static_cast<StringCell*>(FList.GetItem(Index)));
  FList.Delete(Index);
}

void TRecordList::Clear() {
  // Cells are freed before the slots are cleared; the destructor relies on this to release every
  // string.
  for (int32_t I = 0; I < FList.Count(); ++I)
    delete static_cast<StringCell*>(FList.List()[I]);
  FList.Clear();
}

void TRecordList::Exchange(int32_t Index1, int32_t Index2) {
  FList.Exchange(Index1, Index2);
}

void TRecordList::Move(int32_t CurIndex, int32_t NewIndex) {
  FList.Move(CurIndex, NewIndex);
}

std::u16string TRecordList::GetItem(int32_t Index) const {
  return *static_cast<const StringCell*>(FList.GetItem(Index));
}

int32_t TRecordList::IndexOf(std::u16string_view Value) const {
  for (int32_t I = 0; I < FList.Count(); ++I)
    if (Cell(I) == Value)
      return I;
  return -1;
}

void TRecordList::SetCount(int32_t NewCount) {
  int32_t Old = FList.Count();
  if (NewCount == Old)
    return;
  // Deleting from the last index downwards removes each item at the end, so no remaining item
  // shifts.
  if (NewCount < Old) {
    // A negative count ends in Delete(-1), the list error, after every item is gone.
    for (int32_t I = Old - 1; I >= NewCount; --I)
      Delete(I);
    return;
  }
  for (int32_t I = Old; I < NewCount; ++I)
    Add(std::u16string_view());
}

void TRecordList::Assign(const TRecordList* Source) {
  // Source == this must return early, because Clear would otherwise free the very cells about to
  // be copied.
  if (Source == nullptr || Source == this)
    return;
  Clear();
  for (int32_t I = 0; I < Source->Count(); ++I)
    Add(Source->Cell(I));
}

std::u16string TCommonStringRecordList::Text() const {
  // A first pass sums the lengths so that Result allocates once.
  size_t Total = 0;
  for (int32_t I = 0; I < Count(); ++I)
    Total += Cell(I).size();
  std::u16string Result;
  Result.reserve(Total);
  for (int32_t I = 0; I < Count(); ++I)
    Result += Cell(I);
  return Result;
}

void TCommonStringRecordList::SetText(std::u16string_view Value) {
  SplitText(Value, LineBreakDelimiters(), dsTerminated);
}

void TCommonStringRecordList::SetDelimitedText(std::u16string_view Value,
                                               const std::vector<std::u16string>& Delimiters) {
  SplitText(Value, Delimiters, dsSeparated);
}

std::u16string TCommonStringRecordList::GetDelimitedText(std::u16string_view Delimiter) const {
  std::u16string Result;
  for (int32_t I = 0; I < Count(); ++I) {
    Result += Cell(I);
    Result += Delimiter;
  }
  return RemoveSuffix(Result, Delimiter, /*IgnoreCase=*/false);
}

void TCommonStringRecordList::SplitText(std::u16string_view Value,
                                        const std::vector<std::u16string>& Delimiters,
                                        TDelimitStyle Style) {
  Clear();
  if (Style > dsWithDelimitersNoEmpty)
    return;
  // The delimiters are tried in array order only where one of them can begin.
  const StartScan Scan(Delimiters);
  const bool KeepEmpty = Style == dsSeparated || Style == dsWithDelimiters;
  const bool KeepDelimiters = Style == dsWithDelimiters || Style == dsWithDelimitersNoEmpty;
  const auto N = static_cast<int32_t>(Value.size());
  // Start and P are 1-based positions in Value, while Found is 0-based, hence P = Found + 1. For
  // 'a,b' split at ',': Found is 1, P is 2 and L is 1. dsSeparated then adds 1..1 'a', and Start
  // becomes 3. The tail 3..3 adds 'b'.
  int32_t Start = 1;
  size_t Found = Scan.Next(Value, 0);
  while (Found != std::u16string_view::npos) {
    const auto P = static_cast<int32_t>(Found + 1);
    int32_t L = 0;
    for (const std::u16string& D : Delimiters)
      if (MatchesAt(D, Value, P, /*IgnoreCase=*/false)) {
        L = static_cast<int32_t>(D.size());
        break;
      }
    // L stays 0 when the unit begins some delimiter but none matches in full here.
    if (L > 0) {
      // dsTerminated keeps the delimiter on the end of its piece instead of adding it separately.
      if (Style == dsTerminated) {
        AddString(CopyRange(Value, Start, P + L - 1));
      } else {
        if (KeepEmpty || P > Start)
          AddString(CopyRange(Value, Start, P - 1));
        if (KeepDelimiters)
          AddString(CopyRange(Value, P, P + L - 1));
      }
      Start = P + L;
    }
    // After a match the next scan starts at 0-based P - 1 + L, just past the delimiter, so matches
    // never overlap. Without a match it starts at P, one unit on.
    Found = Scan.Next(Value, static_cast<size_t>(P - 1 + (L > 0 ? L : 1)));
  }
  // KeepEmpty is false for dsTerminated, so an empty tail is dropped there, while dsSeparated
  // turns 'a,' into 'a' and ''.
  if (KeepEmpty || Start <= N)
    AddString(CopyRange(Value, Start, N));
}

} // namespace marigold
