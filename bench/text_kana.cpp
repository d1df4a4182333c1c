// ConvertChars kana conversions on mixed Japanese text: ours, the literal reference, and
// absl::StrReplaceAll on the same text and table in UTF-8.
#include "TextBench.h"
#include "reference/ConvertReference.h"
#include "text/StringConvertUnit.h"

#include <absl/strings/str_replace.h>

#include <cstdlib>
#include <utility>

using namespace marigold;

namespace {

using textbench::MiB;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Each Contest pairs the name that prefixes its benchmarks with the conversion that all three
// contenders run; main registers three contenders per Contest and per size.
struct Contest {
  const char* Name;
  TCharConversion Conversion;
};
constexpr Contest Contests[] = {{"KanaToWide", ccKanaToWide},
                                {"KanaToNarrow", ccKanaToNarrow},
                                {"KanaToHiragana", ccKanaToHiragana}};
// Two sizes, so that ours at 8 MiB can be set against ours at 1 MiB per byte.
constexpr std::pair<const char*, std::size_t> Sizes[] = {{"1MiB", 1 * MiB}, {"8MiB", 8 * MiB}};

// The table of the conversion as UTF-8 pairs; for hiragana both widths map straight to it.
Pairs AbslTable(TCharConversion Conversion) {
  Pairs Table;
  for (std::size_t I = 0; I < KanaTableSize; ++I) {
    const std::string Narrow = textbench::Utf8(NarrowKanaTable[I]);
    const std::string Wide = textbench::Utf8(WideKanaTable.substr(I, 1));
    const std::string Hiragana = textbench::Utf8(HiraganaTable.substr(I, 1));
    if (Conversion == ccKanaToWide)
      Table.emplace_back(Narrow, Wide);
    else if (Conversion == ccKanaToNarrow)
      Table.emplace_back(Wide, Narrow);
    else {
      // For hiragana both widths become sources. The wide pair is left out when the wide unit
      // already equals the hiragana one, since a pair whose source equals its replacement would
      // change nothing.
      Table.emplace_back(Narrow, Hiragana);
      if (Wide != Hiragana)
        Table.emplace_back(Wide, Hiragana);
    }
  }
  return Table;
}

const std::u16string& Input(std::size_t Bytes) {
  // One generated text per size, built on the first request for that size and then shared by every
  // benchmark and repetition of it; try_emplace inserts an empty string only for a new size, and
  // Added triggers the generation.
  static std::map<std::size_t, std::u16string> Texts;
  auto [It, Added] = Texts.try_emplace(Bytes);
  if (Added)
    It->second = textbench::JapaneseText(Bytes, false);
  return It->second;
}

// All three contenders must agree before any of them is timed.
void CheckAgreement(const Contest& C) {
  // A separate 64 KiB sample with its own generator arguments, so the check does not depend on the
  // timed inputs.
  const std::u16string Sample = textbench::JapaneseText(64 * 1024, false, 11);
  std::u16string Ours = Sample, Reference = Sample;
  ConvertChars(Ours, C.Conversion);
  reference::ConvertChars(Reference, C.Conversion);
  // absl works on UTF-8, so ours is also compared in UTF-8; any mismatch exits with status 1
  // before a single benchmark is registered.
  const std::string Absl = absl::StrReplaceAll(textbench::Utf8(Sample), AbslTable(C.Conversion));
  if (Ours != Reference || textbench::Utf8(Ours) != Absl) {
    std::fprintf(stderr, "%s: contenders disagree\n", C.Name);
    std::exit(1);
  }
}

// Times one contender converting a fresh copy of the input (the conversions work in place).
template <class Convert> void Register(const std::string& Name, std::size_t Bytes, Convert Fn) {
  benchmark::RegisterBenchmark(Name.c_str(), [Bytes, Fn](benchmark::State& State) {
    const std::u16string& Text = Input(Bytes);
    for (auto _ : State) {
      // The copy is kept out of the timing. It is needed because the conversions work in place, so
      // from the second iteration on they would otherwise run on text that is already converted.
      State.PauseTiming();
      std::u16string S = Text;
      State.ResumeTiming();
      Fn(S);
      benchmark::DoNotOptimize(S.data());
    }
    // Throughput uses the nominal size Bytes, not the length of the converted string.
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Bytes));
  })->Unit(benchmark::kMillisecond);
}

void RegisterAbsl(const std::string& Name, std::size_t Bytes, TCharConversion Conversion) {
  benchmark::RegisterBenchmark(Name.c_str(), [Bytes, Conversion](benchmark::State& State) {
    // The UTF-8 text and the table are built once per run, outside the timed loop; StrReplaceAll
    // returns a new string, so unlike Register this needs no fresh copy of the input.
    const std::string Text = textbench::Utf8(Input(Bytes));
    const Pairs Table = AbslTable(Conversion);
    for (auto _ : State) {
      std::string S = absl::StrReplaceAll(Text, Table);
      benchmark::DoNotOptimize(S.data());
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Bytes));
  })->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
  std::vector<textbench::Ratio> Ratios;
  for (const Contest& C : Contests) {
    CheckAgreement(C);
    const TCharConversion Conversion = C.Conversion;
    const std::string Base = std::string(C.Name) + "/";
    for (const auto& [SizeName, Bytes] : Sizes) {
      const std::string Ours = Base + "ours/" + SizeName;
      const std::string Reference = Base + "reference/" + SizeName;
      const std::string Absl = Base + "absl/" + SizeName;
      Register(Ours, Bytes, [Conversion](std::u16string& S) { ConvertChars(S, Conversion); });
      Register(Reference, Bytes,
               [Conversion](std::u16string& S) { reference::ConvertChars(S, Conversion); });
      RegisterAbsl(Absl, Bytes, Conversion);
      // Each Ratio names two registered benchmarks and is labelled as the first divided by the
      // second.
      Ratios.push_back({Base + SizeName + ": reference / ours (goal >= 5)", Reference, Ours});
      Ratios.push_back({Base + SizeName + ": absl / ours (goal >= 1)", Absl, Ours});
    }
    // Added once per conversion, after both sizes are registered, so that both ours benchmarks it
    // names exist.
    Ratios.push_back({Base + "ours: per byte 8MiB / 1MiB (goal <= 1.3)", Base + "ours/8MiB",
                      Base + "ours/1MiB", 8});
  }
  return textbench::Main(argc, argv, std::move(Ratios));
}
