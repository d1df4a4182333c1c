/*
 * Implements the pointer list: a realloc'd slot block with a count and a capacity. Insertions grow
 * through Grow and SetCapacity. Single items leave through Delete, which notifies each non-null
 * item it removes. Extract and Move null a slot before deleting it, so Delete sends no naDeleted
 * for that item.
 */
#include "text/ListClone.h"

#include "base/Errors.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace marigold {

TListClone::~TListClone() {
  TListClone::Clear();
}

void TListClone::Error(std::u16string_view /*Msg*/, int32_t /*Data*/) {
  AssertionFailure(u"Listエラー", u"TemplateList\\ListClone", 127);
}

void TListClone::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= FCount)
    Error(u"List index out of bounds", Index);
}

void TListClone::Grow() {
  // From 0 the capacity goes 4, 8, 12, 28, 44, 60, 76, then 95. Near MaxListSize the request
  // becomes MaxListSize + 1, which SetCapacity rejects with the list error.
  int32_t Delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
  // Near the limit the sum is checked by SetCapacity; keep it from overflowing first.
  SetCapacity(FCapacity > MaxListSize - Delta ? MaxListSize + 1 : FCapacity + Delta);
}

void TListClone::Notify(void* /*Item*/, TListCloneNotifyAction /*Action*/) {}

int32_t TListClone::Add(void* Item) {
  int32_t Result = FCount;
  if (Result == FCapacity)
    Grow();
  FList[Result] = Item;
  ++FCount;
  if (Item != nullptr)
    Notify(Item, naAdded);
  return Result;
}

void TListClone::Insert(int32_t Index, void* Item) {
  if (Index < 0 || Index > FCount)
    Error(u"List index out of bounds", Index);
  if (FCount == FCapacity)
    Grow();
  // Taken after Grow, since realloc may move the block.
  void** Slots = FList.get();
  if (Index < FCount)
    std::memmove(Slots + Index + 1, Slots + Index, sizeof(void*) * size_t(FCount - Index));
  Slots[Index] = Item;
  ++FCount;
  if (Item != nullptr)
    Notify(Item, naAdded);
}

void TListClone::Delete(int32_t Index) {
  CheckIndex(Index);
  void** Slots = FList.get();
  void* Item = Slots[Index];
  // Decremented first, so FCount - Index is the number of items after the removed one.
  --FCount;
  if (Index < FCount)
    std::memmove(Slots + Index, Slots + Index + 1, sizeof(void*) * size_t(FCount - Index));
  if (Item != nullptr)
    Notify(Item, naDeleted);
}

int32_t TListClone::Remove(void* Item) {
  int32_t Result = IndexOf(Item);
  if (Result >= 0)
    Delete(Result);
  return Result;
}

void* TListClone::Extract(void* Item) {
  int32_t Index = IndexOf(Item);
  if (Index < 0)
    return nullptr;
  // Nulling the slot keeps Delete from sending naDeleted.
  FList[Index] = nullptr;
  Delete(Index);
  // A null item is never notified, whatever the action.
  if (Item != nullptr)
    Notify(Item, naExtracted);
  return Item;
}

void TListClone::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FList[Index1], FList[Index2]);
}

void TListClone::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex)
    return;
  // Inserting null avoids naAdded; NewIndex, valid before the delete, is at most the new count,
  // which Insert accepts. For Move(0, 2) on [a, b, c]: delete gives [b, c], the insert gives [b,
  // c, null], and the store gives [b, c, a].
  CheckIndex(NewIndex);
  CheckIndex(CurIndex);
  void* Item = FList[CurIndex];
  FList[CurIndex] = nullptr;
  Delete(CurIndex);
  Insert(NewIndex, nullptr);
  FList[NewIndex] = Item;
}

int32_t TListClone::IndexOf(const void* Item) const {
  const void* const* Slots = FList.get();
  for (int32_t I = 0; I < FCount; ++I)
    if (Slots[I] == Item)
      return I;
  return -1;
}

void* TListClone::GetItem(int32_t Index) const {
  CheckIndex(Index);
  return FList[Index];
}

TListClone& TListClone::Expand() {
  if (FCount == FCapacity)
    Grow();
  return *this;
}

// Walking backward means Delete's shift never skips an unvisited slot.
void TListClone::Pack() {
  for (int32_t I = FCount - 1; I >= 0; --I)
    if (FList[I] == nullptr)
      Delete(I);
}

namespace {

// Hoare partition around the middle item. It recurses on the left part and loops on the right part
// (L = I) instead of recursing.
void SortRange(void** Slots, int32_t L, int32_t R, TListCloneSortCompare Compare) {
  int32_t I;
  do {
    I = L;
    int32_t J = R;
    void* Pivot = Slots[L + (R - L) / 2];
    do {
      // With a consistent Compare the pivot stops both scans inside L ... R; the bounds only
      // keep an inconsistent one from running off the block.
      while (I <= R && Compare(Slots[I], Pivot) < 0)
        ++I;
      while (J >= L && Compare(Slots[J], Pivot) > 0)
        --J;
      if (I <= J) {
        std::swap(Slots[I], Slots[J]);
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J)
      SortRange(Slots, L, J, Compare);
    L = I;
  } while (I < R);
}

} // namespace

void TListClone::Sort(TListCloneSortCompare Compare) {
  if (FList != nullptr && FCount > 0)
    SortRange(FList.get(), 0, FCount - 1, Compare);
}

void TListClone::SetCapacity(int32_t NewCapacity) {
  if (NewCapacity < FCount || NewCapacity > MaxListSize)
    Error(u"List capacity out of bounds", NewCapacity);
  if (NewCapacity == FCapacity)
    return;
  if (NewCapacity == 0) {
    FList.reset();
  } else {
    // A failed realloc leaves the old block and FCapacity unchanged. After success the old pointer
    // is released, not freed, because realloc already moved or freed it.
    void* Block = std::realloc(FList.get(), sizeof(void*) * size_t(NewCapacity));
    if (Block == nullptr)
      throw std::bad_alloc();
    (void)FList.release();
    FList.reset(static_cast<void**>(Block));
  }
  FCapacity = NewCapacity;
}

void TListClone::SetCount(int32_t NewCount) {
  if (NewCount < 0 || NewCount > MaxListSize)
    Error(u"List count out of bounds", NewCount);
  if (NewCount > FCapacity)
    SetCapacity(NewCount);
  // New slots are null with no notification; shrinking deletes from the end, notifying each
  // non-null item. By the assignment below, FCount already equals NewCount.
  if (NewCount > FCount)
    std::fill(FList.get() + FCount, FList.get() + NewCount, nullptr);
  else
    for (int32_t I = FCount - 1; I >= NewCount; --I)
      Delete(I);
  FCount = NewCount;
}

void TListClone::Clear() {
  SetCount(0);
  SetCapacity(0);
}

void TListClone::Assign(TListClone& ListA, TListCloneAssignOp AOperator, TListClone* ListB) {
  TListClone* Source = &ListA;
  if (ListB != nullptr) {
    // With ListB the list becomes a copy of ListA first, and ListB is then combined with it.
    Assign(ListA, laCopy);
    Source = ListB;
  }
  switch (AOperator) {
  case laCopy:
    // Copying the list onto itself would clear the source first and lose every item.
    if (Source == this)
      return;
    Clear();
    // Presizing to the source capacity means Add never grows during the copy.
    SetCapacity(Source->FCapacity);
    for (int32_t I = 0; I < Source->FCount; ++I)
      Add(Source->FList[I]);
    break;
  case laAnd:
    for (int32_t I = FCount - 1; I >= 0; --I)
      if (Source->IndexOf(FList[I]) == -1)
        Delete(I);
    break;
  case laOr:
    for (int32_t I = 0; I < Source->FCount; ++I)
      if (IndexOf(Source->FList[I]) == -1)
        Add(Source->FList[I]);
    break;
  // Source-only items are collected before any deletion, so shared items are not added back. Dest
  // [a, b] with source [b, c] gives Temp [c], then [a], then [a, c].
  case laXor: {
    TListClone Temp;
    Temp.SetCapacity(Source->FCount);
    for (int32_t I = 0; I < Source->FCount; ++I)
      if (IndexOf(Source->FList[I]) == -1)
        Temp.Add(Source->FList[I]);
    for (int32_t I = FCount - 1; I >= 0; --I)
      if (Source->IndexOf(FList[I]) != -1)
        Delete(I);
    // The sum cannot overflow: both counts are at most MaxListSize.
    int64_t Needed = int64_t(FCount) + Temp.FCount;
    if (FCapacity < Needed)
      SetCapacity(Needed > MaxListSize ? MaxListSize + 1 : int32_t(Needed));
    for (int32_t I = 0; I < Temp.FCount; ++I)
      Add(Temp.FList[I]);
    break;
  }
  case laSrcUnique:
    for (int32_t I = FCount - 1; I >= 0; --I)
      if (Source->IndexOf(FList[I]) != -1)
        Delete(I);
    break;
  case laDestUnique: {
    TListClone Temp;
    Temp.SetCapacity(Source->FCount);
    // Scanning the source from the end gives reverse order: dest [a, b] with source [b, c, d]
    // becomes [d, c].
    for (int32_t I = Source->FCount - 1; I >= 0; --I)
      if (IndexOf(Source->FList[I]) == -1)
        Temp.Add(Source->FList[I]);
    Assign(Temp, laCopy);
    break;
  }
  }
}

} // namespace marigold
