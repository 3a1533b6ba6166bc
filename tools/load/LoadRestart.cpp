#include "LoadRestart.h"

#include <algorithm>
#include <cstdio>

#include "LoadReport.h"

namespace pegloft::load {

bool PrintRestartReport(std::vector<std::unique_ptr<TThreadStats>>& stats,
                        const TLoadShared& shared, double listeningMs) {
  uint64_t lost = 0, notSent = 0, interrupted = 0, finished = 0;
  std::vector<uint32_t> resume;
  for (auto& s : stats) {
    std::lock_guard lock(s->Mutex);
    lost += s->Lost;
    notSent += s->NotSent;
    interrupted += s->Interrupted;
    finished += s->InterruptedFinished;
    resume.insert(resume.end(), s->ResumeMillis.begin(), s->ResumeMillis.end());
  }
  std::printf(
      "kill -9 and a start: listening again after %.0f ms; %d rejoins with the seat token\n",
      listeningMs, shared.Rejoined.load());
  std::printf(
      "play resumed after the kill: first %.0f ms, p50 %.0f ms, max %.0f ms (%zu players)\n",
      resume.empty() ? 0.0 : *std::min_element(resume.begin(), resume.end()),
      Percentile(resume, 50), Percentile(resume, 100), resume.size());
  std::printf(
      "games in play at the kill %llu, finished since %llu; seen moves lost or changed %llu, "
      "own moves applied that were never sent %llu\n",
      static_cast<unsigned long long>(interrupted), static_cast<unsigned long long>(finished),
      static_cast<unsigned long long>(lost), static_cast<unsigned long long>(notSent));
  return lost == 0 && notSent == 0;
}

}  // namespace pegloft::load
