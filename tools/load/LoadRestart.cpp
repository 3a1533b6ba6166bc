#include "LoadRestart.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "LoadReport.h"

namespace pegloft::load {

TRestartFigures RestartFigures(std::vector<std::unique_ptr<TThreadStats>>& stats,
                               const TLoadShared& shared, double listeningMs) {
  TRestartFigures f;
  uint64_t interrupted = 0, finished = 0;
  std::vector<uint32_t> resume;
  std::map<std::string, int> refusals;
  for (auto& s : stats) {
    std::lock_guard lock(s->Mutex);
    for (const auto& [text, n] : s->Refusals) refusals[text] += n;
    f.Lost += s->Lost;
    f.NotSent += s->NotSent;
    interrupted += s->Interrupted;
    finished += s->InterruptedFinished;
    resume.insert(resume.end(), s->ResumeMillis.begin(), s->ResumeMillis.end());
  }
  f.Notes.push_back(
      Printed("kill -9 and a start: listening again after %.0f ms; %d rejoins with the seat token",
              listeningMs, shared.Rejoined.load()));
  f.Notes.push_back(Printed(
      "play resumed after the kill: first %.0f ms, p50 %.0f ms, p99 %.0f ms, max %.0f ms "
      "(%zu players)",
      resume.empty() ? 0.0 : *std::min_element(resume.begin(), resume.end()),
      Percentile(resume, 50), Percentile(resume, 99), Percentile(resume, 100), resume.size()));
  f.Notes.push_back(Printed(
      "games in play at the kill %llu, finished since %llu; seen moves lost or changed %llu, "
      "own moves applied that were never sent %llu",
      static_cast<unsigned long long>(interrupted), static_cast<unsigned long long>(finished),
      static_cast<unsigned long long>(f.Lost), static_cast<unsigned long long>(f.NotSent)));
  for (const auto& [text, n] : refusals)
    f.Notes.push_back(Printed("rejoins refused %d times with: %.200s", n, text.c_str()));
  return f;
}

}  // namespace pegloft::load
