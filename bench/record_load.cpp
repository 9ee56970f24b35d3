// Loading the save record from the store: a record as play writes it, and records of many keys
// (the load is O(n log n) in the size of the file; one beyond the bounds of a record is refused
// after one pass over its text).
#include <benchmark/benchmark.h>

#include <string>

#include "Record.h"
#include "engine/Log.h"
#include "native/KeyedFileStore.h"

namespace {

std::string RecordOfKeys(int n) {
  std::string text = "{\"m_EggsNum\":4,\"m_SetTowerIntr\":{";
  for (int i = 0; i < n; ++i) text += (i ? ",\"" : "\"") + std::to_string(1000000 + i) + "\":1";
  return text + "}}";
}

void LoadRecord(benchmark::State& state) {
  engine::SetLogCapture(true);
  native::Util::UseMemoryStore(true);
  Record& record = Record::GetInstance();
  const std::string text = state.range(0) == 0 ? std::string() : RecordOfKeys(state.range(0));
  if (text.empty()) {
    record.Init();
    record.OnLevelWin(1, 1, 3);
    record.AddData(2, 250, 1);
  }
  const std::string stored = text.empty() ? record.m_Data.dump() : text;
  for (auto _ : state) {
    state.PauseTiming();
    native::Util::ClearMemoryStore();
    native::Util::SaveContentToFile(record.GetKey(), Record::kFileName, stored);
    engine::ClearCapturedLog();
    state.ResumeTiming();
    record.Init();
    record.Load();
    benchmark::DoNotOptimize(record.m_Data.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(stored.size()));
}
// 0: a record as play writes it; then 1,000, 60,000 (878 KB) and 500,000 keys (refused).
BENCHMARK(LoadRecord)->Arg(0)->Arg(1000)->Arg(60000)->Arg(500000)->Unit(benchmark::kMillisecond);

}  // namespace
