// Adversarial inputs for matchPattern: a long text against patterns that make naive
// backtracking recursive or exponential. Each case should stay far below a second.
#include <benchmark/benchmark.h>

#include <string>

#include "util/match_pattern.h"

namespace {

// Times matchPattern on wildcard patterns, most of them built by repeating one piece. Each case
// prepares its text and pattern before handing them to run, so only the matching is timed. The
// last case is an ordinary path filter, for comparison with the hard ones.
constexpr std::size_t kTextLength = 100000;

std::u16string repeat(std::u16string_view piece, int times) {
  std::u16string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

void run(benchmark::State& state, const std::u16string& text, const std::u16string& pattern) {
  for (auto _ : state) benchmark::DoNotOptimize(twinnow::matchPattern(text, pattern));
  // Items are text characters, so the reported rate stays comparable between the long texts and
  // the short path.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_HundredStars(benchmark::State& state) {
  run(state, std::u16string(kTextLength, u'a'), repeat(u"*", 100));
}

void BM_HundredStarsThenMissingChar(benchmark::State& state) {
  run(state, std::u16string(kTextLength, u'a'), repeat(u"*", 100) + u"b");
}

void BM_StarAStarAFailing(benchmark::State& state) {
  run(state, std::u16string(kTextLength, u'a'), repeat(u"*a", 50) + u"*b");
}

// Without a star before the final "b", it must directly follow the character taken by the last
// "a", and a text of only "a" never offers that.
void BM_StarAStarAFailingLastChar(benchmark::State& state) {
  run(state, std::u16string(kTextLength, u'a'), repeat(u"*a", 50) + u"b");
}

void BM_StarListsFailing(benchmark::State& state) {
  run(state, std::u16string(kTextLength, u'x'), repeat(u"*[a-z]", 50) + u"#");
}

// No "[" here has a closing "]", so each stands for itself, and the "x" missing from the text
// makes the match fail.
void BM_UnclosedBrackets(benchmark::State& state) {
  run(state, std::u16string(kTextLength, u'['),
      std::u16string(u"*").append(repeat(u"[", 100)).append(u"x"));
}

void BM_TypicalPathFilter(benchmark::State& state) {
  run(state, u"c:\\users\\someone\\pictures\\holiday 2019\\img_2041.jpg", u"*\\temp\\*");
}

BENCHMARK(BM_HundredStars);
BENCHMARK(BM_HundredStarsThenMissingChar);
BENCHMARK(BM_StarAStarAFailing);
BENCHMARK(BM_StarAStarAFailingLastChar);
BENCHMARK(BM_StarListsFailing);
BENCHMARK(BM_UnclosedBrackets);
BENCHMARK(BM_TypicalPathFilter);

}  // namespace

BENCHMARK_MAIN();
