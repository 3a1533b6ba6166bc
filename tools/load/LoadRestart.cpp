/*
 * Adds up the restart figures of all io threads and words them as notes for the report. Each
 * thread's stats are read under their own mutex, so the players may still be running meanwhile.
 */
#include "LoadRestart.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "LoadReport.h"

namespace pegloft::load {

TRestartFigures RestartFigures(std::vector<std::unique_ptr<TThreadStats>>& stats,
                               const TLoadShared& shared, const std::string& event,
                               double listeningMs) {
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
  if (listeningMs > 0)
    f.Notes.push_back(Printed("kill -9 and a start: listening again after %.0f ms", listeningMs));
  f.Notes.push_back(Printed("%d rejoins with the seat token", shared.Rejoined.load()));
  // When nobody resumed, the times all print as 0 and the player count of 0 tells this from a
  // quick return. The empty test also keeps min_element's end iterator from being dereferenced.
  f.Notes.push_back(Printed(
      "play resumed after %s: first %.0f ms, p50 %.0f ms, p99 %.0f ms, max %.0f ms "
      "(%zu players)",
      event.c_str(), resume.empty() ? 0.0 : *std::min_element(resume.begin(), resume.end()),
      Percentile(resume, 50), Percentile(resume, 99), Percentile(resume, 100), resume.size()));
  f.Notes.push_back(
      Printed("games in play at %s %llu, finished since %llu; seen moves lost or changed %llu, "
              "own moves applied that were never sent %llu",
              event.c_str(), static_cast<unsigned long long>(interrupted),
              static_cast<unsigned long long>(finished), static_cast<unsigned long long>(f.Lost),
              static_cast<unsigned long long>(f.NotSent)));
  // Equal texts were summed over the threads, and the map lists them in alphabetical order. The
  // cut at 200 characters keeps the line within what Printed can hold.
  for (const auto& [text, n] : refusals)
    f.Notes.push_back(Printed("rejoins refused %d times with: %.200s", n, text.c_str()));
  return f;
}

}  // namespace pegloft::load
