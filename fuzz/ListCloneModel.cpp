// A random sequence of list operations against a vector model: the same items, 0 <= Count <=
// Capacity, growth by the fixed rule, every failing call raising the list error and changing
// nothing, and notifications balanced with the non-null items present.
#include "base/Errors.h"
#include "reference/ContainersReference.h"
#include "text/ListClone.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

using namespace marigold;

namespace {

// Six distinct addresses but only three key values, so sorting meets equal keys held by different
// items.
std::array<int, 6> Keys{0, 1, 2, 0, 1, 2};

// Aborting makes the fuzzer report the input.
void Check(bool Holds) {
  if (!Holds)
    std::abort();
}

// Present holds, per item, the number of added notifications minus the other ones. The destructor
// clears the list here, because once the base destructor runs its calls would no longer reach this
// Notify.
class CountingList : public TListClone {
public:
  std::map<void*, int> Present; // by notifications
  ~CountingList() override { Clear(); }

protected:
  void Notify(void* Item, TListCloneNotifyAction Action) override {
    // A null item must never be notified.
    Check(Item != nullptr);
    Present[Item] += Action == naAdded ? 1 : -1;
  }
};

// A null item has key -1, so nulls sort before every key.
int32_t CompareKeys(void* A, void* B) {
  int KeyA = A ? *static_cast<int*>(A) : -1;
  int KeyB = B ? *static_cast<int*>(B) : -1;
  return KeyA - KeyB;
}

// Worked: 0 grows to 4, 8 to 12, 9 to 25, 64 to 80 and 80 to 100.
int32_t Grown(int32_t Capacity) {
  return Capacity + (Capacity > 64 ? Capacity / 4 : Capacity > 8 ? 16 : 4);
}

struct Reader {
  const uint8_t* Data;
  size_t Size;
  size_t At = 0;
  bool More() const { return At < Size; }
  uint8_t Next() { return At < Size ? Data[At++] : 0; }
  void* Item() {
    // Six of the seven values give a key's address; 6 gives null.
    uint8_t B = Next() % 7;
    return B == 6 ? nullptr : &Keys[B];
  }
  // Mostly in range, sometimes just outside.
  int32_t Index(int32_t Count) { return int32_t(Next() % (Count + 3)) - 1; }
};

bool Contains(const std::vector<void*>& V, void* Item) {
  return std::find(V.begin(), V.end(), Item) != V.end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  Reader In{Data, Size};
  CountingList List;
  TListClone Other;
  std::vector<void*> Model;
  std::vector<void*> OtherModel;
  while (In.More()) {
    const int32_t Count = int32_t(Model.size());
    // Count and Capacity are taken before the operation: a failing call must leave both unchanged,
    // and the growth check compares against them.
    const int32_t Capacity = List.Capacity();
    const auto InRange = [&](int32_t I) { return I >= 0 && I < Count; };
    // Fails is set before the call that should throw; if the call returns instead, Check(!Fails)
    // aborts.
    bool Fails = false;
    bool MayGrow = false;
    try {
      switch (In.Next() % 15) {
      case 0: {
        void* Item = In.Item();
        MayGrow = true;
        // Add returns the new item's index, the former Count.
        Check(List.Add(Item) == Count);
        Model.push_back(Item);
        break;
      }
      case 1: {
        // Insert also accepts Count itself to append, so the index is drawn from Count + 1.
        int32_t I = In.Index(Count + 1);
        void* Item = In.Item();
        Fails = I < 0 || I > Count;
        MayGrow = true;
        List.Insert(I, Item);
        Check(!Fails);
        Model.insert(Model.begin() + I, Item);
        break;
      }
      case 2: {
        int32_t I = In.Index(Count);
        Fails = !InRange(I);
        List.Delete(I);
        Check(!Fails);
        Model.erase(Model.begin() + I);
        break;
      }
      case 3: {
        void* Item = In.Item();
        auto It = std::find(Model.begin(), Model.end(), Item);
        const bool Found = It != Model.end();
        // Remove returns the index of the first occurrence or -1, and Extract returns the item or
        // null; the model erases the same first occurrence.
        if (In.Next() % 2)
          Check(List.Remove(Item) == (Found ? int32_t(It - Model.begin()) : -1));
        else
          Check(List.Extract(Item) == (Found ? Item : nullptr));
        if (Found)
          Model.erase(It);
        break;
      }
      case 4: {
        int32_t I = In.Index(Count), J = In.Index(Count);
        Fails = !InRange(I) || !InRange(J);
        List.Exchange(I, J);
        Check(!Fails);
        std::swap(Model[size_t(I)], Model[size_t(J)]);
        break;
      }
      case 5: {
        int32_t I = In.Index(Count), J = In.Index(Count);
        // Moving an index onto itself succeeds even when it is out of range.
        Fails = I != J && (!InRange(I) || !InRange(J));
        List.Move(I, J);
        Check(!Fails);
        if (I != J) {
          void* Item = Model[size_t(I)];
          Model.erase(Model.begin() + I);
          Model.insert(Model.begin() + J, Item);
        }
        break;
      }
      case 6: {
        // N runs from -2 to 37; growing fills the model with null items.
        int32_t N = int32_t(In.Next() % 40) - 2;
        Fails = N < 0;
        List.SetCount(N);
        Check(!Fails);
        Model.resize(size_t(N), nullptr);
        // SetCount never shrinks the capacity and grows it exactly to N.
        Check(List.Capacity() == std::max(Capacity, N));
        break;
      }
      case 7: {
        // N runs from Count - 3 to Count + 16; any value below Count must fail.
        int32_t N = Count + int32_t(In.Next() % 20) - 3;
        Fails = N < Count;
        List.SetCapacity(N);
        Check(!Fails);
        Check(List.Capacity() == N);
        break;
      }
      case 8:
        List.Pack();
        std::erase(Model, nullptr);
        break;
      case 9:
        List.Clear();
        Model.clear();
        Check(List.Capacity() == 0 && List.List() == nullptr);
        break;
      case 10:
        MayGrow = true;
        // Expand returns the list itself; it grows the capacity only when the list is full, as the
        // check after the switch enforces.
        Check(&List.Expand() == &List);
        break;
      case 11:
        List.Sort(CompareKeys);
        // Because equal keys belong to different addresses, the exact order is checked, so the
        // model has to be sorted by the reference's own algorithm; an empty model is skipped,
        // since its upper bound would be -1.
        if (!Model.empty())
          reference::SortRange(Model, 0, int32_t(Model.size()) - 1, CompareKeys);
        break;
      case 12: {
        void* Item = In.Item();
        Other.Add(Item);
        OtherModel.push_back(Item);
        // Other is cleared once it holds more than 12 items.
        if (OtherModel.size() > 12) {
          Other.Clear();
          OtherModel.clear();
        }
        break;
      }
      case 13: {
        // Values outside the listed operations fall to default, which leaves the model as it is.
        auto Op = static_cast<TListCloneAssignOp>(In.Next() % 7);
        const std::vector<void*>& S = OtherModel;
        std::vector<void*> R;
        switch (Op) {
        case laCopy:
          R = S;
          break;
        case laAnd:
          for (void* X : Model)
            if (Contains(S, X))
              R.push_back(X);
          break;
        case laOr:
          R = Model;
          for (void* X : S)
            if (!Contains(R, X))
              R.push_back(X);
          break;
        case laXor:
          for (void* X : Model)
            if (!Contains(S, X))
              R.push_back(X);
          for (void* X : S)
            if (!Contains(Model, X))
              R.push_back(X);
          break;
        case laSrcUnique:
          for (void* X : Model)
            if (!Contains(S, X))
              R.push_back(X);
          break;
        case laDestUnique:
          // The model expects the source items missing from the list to come in reverse source
          // order.
          for (auto It = S.rbegin(); It != S.rend(); ++It)
            if (!Contains(Model, *It))
              R.push_back(*It);
          break;
        default:
          R = Model;
        }
        List.Assign(Other, Op);
        Model = R;
        break;
      }
      case 14: {
        int32_t I = In.Index(Count);
        Fails = !InRange(I);
        void* Got = List.GetItem(I);
        Check(!Fails);
        Check(Got == Model[size_t(I)]);
        break;
      }
      }
    } catch (const EAssertionFailed& E) {
      // Only a call expected to fail may throw, it must throw exactly this message, and it must
      // leave Count and Capacity as they were.
      Check(Fails && E.Message() == u"Listエラー (TemplateList\\ListClone, 127 行)");
      Check(List.Count() == Count && List.Capacity() == Capacity);
    }
    // After every step, whether or not it failed, the list must match the model item for item.
    Check(List.Count() == int32_t(Model.size()));
    Check(std::equal(Model.begin(), Model.end(), List.List()));
    Check(0 <= List.Count() && List.Count() <= List.Capacity());
    // A successful growing call changes the capacity only when the list was full, and then by
    // Grown.
    if (MayGrow && !Fails)
      Check(List.Capacity() == (Count == Capacity ? Grown(Capacity) : Capacity));
    // For each key address, net notifications must equal its occurrences in the model; null items
    // are never counted.
    for (int& Key : Keys)
      Check(List.Present[&Key] == std::count(Model.begin(), Model.end(), &Key));
  }
  return 0;
}
