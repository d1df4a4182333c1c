/*
 * Tests a list of untyped pointers by checking its items, capacity and notifications after each
 * call. RecordingList overrides Notify to log every (item, action) pair, so a test can check which
 * items were reported added, deleted or extracted and in what order. The items a to d are distinct
 * addresses in one static array, and Items copies the list's buffer into a vector so gmock
 * matchers can compare it. A failing call must raise EAssertionFailed with one fixed message and
 * leave the items, the capacity and the event log unchanged. Sort is checked against a reference
 * quicksort, and Assign against a table of operators.
 */
#include "text/ListClone.h"

#include "base/Errors.h"
#include "reference/ContainersReference.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

using namespace marigold;

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Event = std::pair<void*, TListCloneNotifyAction>;

// Items are addresses inside one array, so a test reads as [a, b, c].
std::array<int, 8> Objects{};
// Only the addresses are used, never the ints, so a to d are four distinct non-null items.
void* const a = &Objects[0];
void* const b = &Objects[1];
void* const c = &Objects[2];
void* const d = &Objects[3];

// Each notification the list makes goes through Notify, which appends it to Events. Tests clear
// Events after filling, so only the call under test is judged.
class RecordingList : public TListClone {
public:
  // Clearing here runs while RecordingList is still the object's dynamic type, so anything Clear
  // reports through Notify reaches this override while Events still exists.
  ~RecordingList() override { Clear(); }
  std::vector<Event> Events;

protected:
  void Notify(void* Item, TListCloneNotifyAction Action) override {
    Events.emplace_back(Item, Action);
  }
};

// Reads Count entries from the raw buffer. After Clear, List() is nullptr and Count is 0, so the
// range is empty.
std::vector<void*> Items(const TListClone& List) {
  return std::vector<void*>(List.List(), List.List() + List.Count());
}

void Fill(TListClone& List, std::initializer_list<void*> Values) {
  for (void* V : Values)
    List.Add(V);
}

// Fails the test if Call returns normally. Any exception other than EAssertionFailed escapes, and
// gtest reports it as a failure. Every list error carries the same message, whichever call failed.
void ExpectListError(const std::function<void()>& Call) {
  try {
    Call();
    ADD_FAILURE() << "no list error";
  } catch (const EAssertionFailed& E) {
    EXPECT_EQ(E.Message(), u"Listエラー (TemplateList\\ListClone, 127 行)");
  }
}

// The recorded changes show growth of 4 while capacity is at most 8, then 16 (12 to 28, up to 60
// to 76), then a quarter of the current capacity rounded down, for example 95 + 95/4 = 118. The
// 356th Add lands exactly on the last step.
TEST(ListClone, CapacityGrowsByTheFixedSequence) {
  TListClone List;
  std::vector<std::pair<int, int32_t>> Changes; // (item number, new capacity)
  for (int N = 1; N <= 356; ++N) {
    int32_t Before = List.Capacity();
    List.Add(nullptr);
    if (List.Capacity() != Before)
      Changes.emplace_back(N, List.Capacity());
  }
  EXPECT_THAT(Changes, ElementsAre(std::pair(1, 4), std::pair(5, 8), std::pair(9, 12),
                                   std::pair(13, 28), std::pair(29, 44), std::pair(45, 60),
                                   std::pair(61, 76), std::pair(77, 95), std::pair(96, 118),
                                   std::pair(119, 147), std::pair(148, 183), std::pair(184, 228),
                                   std::pair(229, 285), std::pair(286, 356)));
  // Expand on an empty list grows it to 4 and returns the list itself. A second Expand, with Count
  // 0 below capacity 4, changes nothing.
  TListClone Other;
  EXPECT_EQ(Other.Expand().Capacity(), 4);
  EXPECT_EQ(&Other.Expand(), &Other);
  EXPECT_EQ(Other.Capacity(), 4) << "Expand grows only when full";
}

// Every call runs on a fresh list [a, b, c] with capacity 4, so index 3 is Count. GetItem, Delete,
// Exchange and Move reject 3, while Insert accepts up to Count and so must be given 4 to fail.
// SetCapacity(2) is below Count.
TEST(ListClone, FailingCallsRaiseTheListErrorAndChangeNothing) {
  const std::vector<std::pair<const char*, std::function<void(TListClone&)>>> Calls = {
      {"GetItem(-1)", [](TListClone& L) { L.GetItem(-1); }},
      {"GetItem(Count)", [](TListClone& L) { L.GetItem(3); }},
      {"Delete(-1)", [](TListClone& L) { L.Delete(-1); }},
      {"Delete(Count)", [](TListClone& L) { L.Delete(3); }},
      {"Insert(-1)", [](TListClone& L) { L.Insert(-1, d); }},
      {"Insert(Count + 1)", [](TListClone& L) { L.Insert(4, d); }},
      {"Exchange first bad", [](TListClone& L) { L.Exchange(3, 0); }},
      {"Exchange second bad", [](TListClone& L) { L.Exchange(0, 3); }},
      {"Move to bad", [](TListClone& L) { L.Move(0, 3); }},
      {"Move from bad", [](TListClone& L) { L.Move(-1, 0); }},
      {"Capacity below Count", [](TListClone& L) { L.SetCapacity(2); }},
      {"Capacity above max", [](TListClone& L) { L.SetCapacity(MaxListSize + 1); }},
      {"Count negative", [](TListClone& L) { L.SetCount(-1); }},
      {"Count above max", [](TListClone& L) { L.SetCount(MaxListSize + 1); }},
  };
  for (const auto& [Name, Call] : Calls) {
    SCOPED_TRACE(Name);
    RecordingList List;
    Fill(List, {a, b, c});
    List.Events.clear();
    ExpectListError([&] { Call(List); });
    EXPECT_THAT(Items(List), ElementsAre(a, b, c));
    EXPECT_EQ(List.Capacity(), 4);
    EXPECT_TRUE(List.Events.empty());
  }
  // On an empty list, First and Last raise the same list error instead of reading outside the
  // buffer.
  TListClone Empty;
  ExpectListError([&] { Empty.First(); });
  ExpectListError([&] { Empty.Last(); });
}

// Four items fill capacity 4, so Insert(1, c) grows the list to 8 before shifting. Insert(5, a)
// with Count 5 appends at the end. The inserted nullptr produces no event.
TEST(ListClone, InsertShiftsAndAppendsAtCount) {
  RecordingList List;
  Fill(List, {a, b, c, d}); // full: the insert grows first
  List.Insert(1, c);
  List.Insert(5, a);
  List.Insert(0, nullptr);
  EXPECT_THAT(Items(List), ElementsAre(nullptr, a, c, b, c, d, a));
  EXPECT_EQ(List.Capacity(), 8);
  EXPECT_THAT(List.Events, ElementsAre(Event(a, naAdded), Event(b, naAdded), Event(c, naAdded),
                                       Event(d, naAdded), Event(c, naAdded), Event(a, naAdded)));
}

// Five items give capacity 8. Delete(1) removes b, giving [a, c, d, a]. Delete(3) removes the
// trailing a, and Delete(0) the leading one, giving [c, d]. Each deleted item is notified, and
// deleting never shrinks capacity.
TEST(ListClone, DeleteMovesTheTailDownAndKeepsCapacity) {
  RecordingList List;
  Fill(List, {a, b, c, d, a});
  List.Events.clear();
  List.Delete(1);
  List.Delete(3);
  List.Delete(0);
  EXPECT_THAT(Items(List), ElementsAre(c, d));
  EXPECT_EQ(List.Capacity(), 8);
  EXPECT_THAT(List.Events,
              ElementsAre(Event(b, naDeleted), Event(a, naDeleted), Event(a, naDeleted)));
  // Clear, unlike Delete, frees the buffer: capacity drops to 0 and List() becomes nullptr.
  List.Clear();
  EXPECT_EQ(List.Capacity(), 0);
  EXPECT_EQ(List.List(), nullptr);
}

// Move takes the item out and reinserts it at To, so (0, 2) gives [b, c, a]. When From equals To,
// nothing happens, even for 7 or -1, whereas unequal out-of-range pairs raise in the test above.
TEST(ListClone, MoveTakesTheItemToItsNewIndexSilently) {
  struct Case {
    int32_t From, To;
    std::vector<void*> Expected;
  };
  const std::vector<Case> Cases = {
      {0, 2, {b, c, a}}, {2, 0, {c, a, b}},   {1, 2, {a, c, b}},
      {7, 7, {a, b, c}}, {-1, -1, {a, b, c}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.From << " -> " << C.To);
    RecordingList List;
    Fill(List, {a, b, c});
    List.Events.clear();
    List.Move(C.From, C.To);
    EXPECT_THAT(Items(List), ElementsAreArray(C.Expected));
    EXPECT_TRUE(List.Events.empty());
  }
  RecordingList List;
  Fill(List, {a, b, c});
  List.Events.clear();
  List.Exchange(0, 2);
  EXPECT_THAT(Items(List), ElementsAre(c, b, a));
  EXPECT_TRUE(List.Events.empty());
}

// Extract removes only the first occurrence and reports naExtracted. An absent item gives nullptr
// and no event. Remove returns the index it removed from (1 in [b, a]), or -1 when absent, and
// reports naDeleted.
TEST(ListClone, ExtractNotifiesExtractedNeverDeleted) {
  RecordingList List;
  Fill(List, {a, b, a});
  List.Events.clear();
  EXPECT_EQ(List.Extract(c), nullptr);
  EXPECT_TRUE(List.Events.empty());
  EXPECT_EQ(List.Extract(a), a);
  EXPECT_THAT(Items(List), ElementsAre(b, a)) << "only the first occurrence";
  EXPECT_THAT(List.Events, ElementsAre(Event(a, naExtracted)));
  EXPECT_EQ(List.Remove(a), 1);
  EXPECT_EQ(List.Remove(a), -1);
  EXPECT_THAT(List.Events, ElementsAre(Event(a, naExtracted), Event(a, naDeleted)));
}

// Add returns the new item's index. Pack drops the null entries but keeps capacity 4. Across Add,
// Pack and Extract, only the non-null item a is ever notified.
TEST(ListClone, NullItemsAreNeverNotified) {
  RecordingList List;
  EXPECT_EQ(List.Add(nullptr), 0);
  EXPECT_EQ(List.Add(a), 1);
  EXPECT_EQ(List.Add(nullptr), 2);
  EXPECT_EQ(List.IndexOf(nullptr), 0);
  List.Pack();
  EXPECT_THAT(Items(List), ElementsAre(a));
  EXPECT_EQ(List.Capacity(), 4);
  EXPECT_EQ(List.Extract(nullptr), nullptr);
  EXPECT_THAT(List.Events, ElementsAre(Event(a, naAdded)));
}

// SetCount(5) sets capacity to exactly 5 and pads with nulls. Insert(3, c) then grows 5 by 4 to 9.
// SetCount(1) removes from the end: the nulls silently, then c and b with naDeleted. Capacity
// stays 9.
TEST(ListClone, AssigningCountExtendsWithNullsAndShrinksLastFirst) {
  RecordingList List;
  Fill(List, {a, b});
  List.Events.clear();
  List.SetCount(5);
  EXPECT_EQ(List.Capacity(), 5) << "exactly the new count, no growth margin";
  EXPECT_THAT(Items(List), ElementsAre(a, b, nullptr, nullptr, nullptr));
  List.Insert(3, c);
  List.Events.clear();
  List.SetCount(1);
  EXPECT_THAT(Items(List), ElementsAre(a));
  EXPECT_THAT(List.Events, ElementsAre(Event(c, naDeleted), Event(b, naDeleted)));
  EXPECT_EQ(List.Capacity(), 9);
}

// Items point at their sort keys; equal keys make the result depend on the partitioning.
int32_t CompareKeys(void* Item1, void* Item2) {
  // Returns the key difference. Keys here are 0 to 12, so the subtraction cannot overflow.
  return *static_cast<int*>(Item1) - *static_cast<int*>(Item2);
}

TEST(ListClone, SortPartitionsLikeTheReferenceQuicksort) {
  std::vector<int> Keys;
  for (int I = 0; I < 200; ++I)
    Keys.push_back((I * 7919) % 13);
  TListClone List;
  std::vector<void*> Expected;
  for (int& K : Keys) {
    List.Add(&K);
    Expected.push_back(&K);
  }
  // The reference takes inclusive bounds, so it sorts indices 0 to size - 1.
  reference::SortRange(Expected, 0, int32_t(Expected.size()) - 1, CompareKeys);
  List.Sort(CompareKeys);
  EXPECT_EQ(Items(List), Expected) << "same partitioning, same order of equal keys";

  // Sorting an empty list must not call Compare at all.
  TListClone Empty;
  Empty.Sort([](void*, void*) -> int32_t {
    ADD_FAILURE() << "Compare called on an empty list";
    return 0;
  });
}

// Each case shows the order of the result. laAnd keeps the destination's items that the source
// also holds. laOr appends source items that are new, each once. laXor keeps the destination's
// unshared items, then appends the source's. laDestUnique yields [d, c] for source [b, c, d].
// Operator 6 leaves the destination unchanged. The source never changes.
TEST(ListClone, AssignOperatorsCombineInTheirOrder) {
  struct Case {
    const char* Name;
    std::vector<void*> Dest;
    TListCloneAssignOp Op;
    std::vector<void*> Source;
    std::vector<void*> Expected;
  };
  const std::vector<Case> Cases = {
      {"copy", {a, b}, laCopy, {c, a, c}, {c, a, c}},
      {"and", {a, b, c}, laAnd, {c, a}, {a, c}},
      {"or", {a}, laOr, {b, b}, {a, b}},
      {"or keeps destination first", {c, a}, laOr, {d, a, b}, {c, a, d, b}},
      {"xor", {a, b}, laXor, {b, c}, {a, c}},
      {"xor orders both sides", {d, a, b}, laXor, {c, b, nullptr}, {d, a, c, nullptr}},
      {"source unique", {a, b, c}, laSrcUnique, {b}, {a, c}},
      {"destination unique", {a, b}, laDestUnique, {b, c, d}, {d, c}},
      {"unknown operator", {a, b}, static_cast<TListCloneAssignOp>(6), {c}, {a, b}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TListClone Dest, Source;
    for (void* V : C.Dest)
      Dest.Add(V);
    for (void* V : C.Source)
      Source.Add(V);
    Dest.Assign(Source, C.Op);
    EXPECT_THAT(Items(Dest), ElementsAreArray(C.Expected));
    EXPECT_EQ(Source.Count(), int32_t(C.Source.size()));
  }
}

// With a second list, Target first becomes a copy of ListA, dropping [d, d, c], and then is
// combined with ListB, so laAnd leaves [b].
TEST(ListClone, AssignWithTwoListsStartsFromACopyOfTheFirst) {
  TListClone ListA, ListB, Target;
  Fill(ListA, {a, b});
  Fill(ListB, {b, c});
  Fill(Target, {d, d, c});
  Target.Assign(ListA, laAnd, &ListB);
  EXPECT_THAT(Items(Target), ElementsAre(b));

  TListClone Copy;
  ListA.SetCapacity(50);
  Copy.Assign(ListA);
  EXPECT_EQ(Copy.Capacity(), 50) << "laCopy takes the source's capacity";
  Copy.Assign(Copy);
  EXPECT_THAT(Items(Copy), ElementsAre(a, b)) << "copying onto itself keeps the items";
}

// laXor on [a, b] with [b, c] reports only what changes: b deleted, then c added. The kept item a
// has no event.
TEST(ListClone, AssignNotifiesThroughAddAndDelete) {
  RecordingList List;
  TListClone Source;
  Fill(List, {a, b});
  Fill(Source, {b, c});
  List.Events.clear();
  List.Assign(Source, laXor);
  EXPECT_THAT(List.Events, ElementsAre(Event(b, naDeleted), Event(c, naAdded)));
}

} // namespace
