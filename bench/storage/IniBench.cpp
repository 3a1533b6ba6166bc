// Loading an INI text of many keys: the indexed store against a plain store
// that searches its entries linearly for every write (the shape loading had
// before the index), measured side by side so the ratio can be compared.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "storage/TextIni.h"

namespace {

using namespace pegloft;

// keys entries spread over keys / 8 sections, as a hand-grown file might be.
std::string ManyKeys(int keys) {
  std::string text;
  for (int i = 0; i < keys; ++i)
    text += "[s" + std::to_string(i % std::max(1, keys / 8)) + "]\nk" + std::to_string(i) + "=v\n";
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto low = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
           return low(x) == low(y);
         });
}

// The reference: the same parse, with every write and section note found by
// a linear search.
struct TPlainIni {
  std::vector<std::string> Section, Key, Value, Sections;
  void Write(const std::string& s, const std::string& k, const std::string& v) {
    for (size_t i = 0; i < Key.size(); ++i)
      if (SameName(Key[i], k) && SameName(Section[i], s)) {
        Value[i] = v;
        return;
      }
    if (std::none_of(Sections.begin(), Sections.end(), [&](auto& x) { return SameName(x, s); }))
      Sections.push_back(s);
    Section.push_back(s);
    Key.push_back(k);
    Value.push_back(v);
  }
  void Load(std::string_view rest) {
    std::string section;
    while (true) {
      const auto lf = rest.find('\n');
      const std::string_view line = rest.substr(0, lf);
      if (!line.empty() && line.front() == '[' && line.back() == ']') {
        section = std::string(line.substr(1, line.size() - 2));
        if (std::none_of(Sections.begin(), Sections.end(),
                         [&](auto& x) { return SameName(x, section); }))
          Sections.push_back(section);
      } else if (const auto eq = line.find('='); eq != std::string_view::npos && eq > 0) {
        Write(section, std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
      }
      if (lf == std::string_view::npos) break;
      rest.remove_prefix(lf + 1);
    }
  }
};

void BM_IndexedLoad(benchmark::State& state) {
  const std::string text = ManyKeys(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TTextIni ini;
    ini.LoadFromText(text);
    benchmark::DoNotOptimize(ini.EntryCount);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IndexedLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PlainLinearLoad(benchmark::State& state) {
  const std::string text = ManyKeys(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TPlainIni ini;
    ini.Load(text);
    benchmark::DoNotOptimize(ini.Key.size());
  }
}
BENCHMARK(BM_PlainLinearLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A realistic settings file: the loads the game does at every start.
void BM_IndexedLoadSettingsSized(benchmark::State& state) {
  const std::string text = ManyKeys(24);
  for (auto _ : state) {
    TTextIni ini;
    ini.LoadFromText(text);
    benchmark::DoNotOptimize(ini.ReadString("s1", "k9", ""));
  }
}
BENCHMARK(BM_IndexedLoadSettingsSized);

void BM_PlainLinearLoadSettingsSized(benchmark::State& state) {
  const std::string text = ManyKeys(24);
  for (auto _ : state) {
    TPlainIni ini;
    ini.Load(text);
    benchmark::DoNotOptimize(ini.Key.size());
  }
}
BENCHMARK(BM_PlainLinearLoadSettingsSized);

}  // namespace

BENCHMARK_MAIN();
