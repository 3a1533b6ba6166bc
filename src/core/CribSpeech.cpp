// New narration lines and newly shown texts, in the order they are read.
#include "core/CribSpeech.h"

#include <algorithm>

#include "core/CribAccess.h"
#include "core/CribController.h"

namespace pegloft {

void TSpeechFeed::TWatched::Check(const std::string& now, std::vector<std::string>& out) {
  if (now == Shown) return;
  Shown = now;
  if (!now.empty()) out.push_back(now);
}

TSpeechFeed::TUpdate TSpeechFeed::Collect(const TCribController& c) {
  TUpdate u;
  // The log may have been emptied for a new match or have scrolled: the
  // serial says how many lines came, the log holds the newest of them.
  const long long added = std::max(0LL, c.LogSerial - logSeen_);
  logSeen_ = c.LogSerial;
  const int count = std::clamp(c.LogCount, 0, MaxLogLines);
  const int fresh = static_cast<int>(std::min<long long>(added, count));
  for (int i = count - fresh; i < count; ++i) u.Lines.push_back(c.Log[i]);
  banner_.Check(c.DealBannerText(), u.Lines);
  result_.Check(ResultText(c), u.Lines);
  status_.Check(c.StatusText, u.Lines);
  // Who is away is read when it changes, not with every tick of its clock.
  notice_.Check(c.Notice.empty() ? c.PresenceText(false) : c.Notice, u.Lines);

  // Only the newest MaxLines are kept: old ones leave the front first.
  if (u.Lines.size() > MaxLines) u.Lines.erase(u.Lines.begin(), u.Lines.end() - MaxLines);
  while (!lengths_.empty() && lengths_.size() + u.Lines.size() > MaxLines) {
    u.RemovedChars += static_cast<int>(lengths_.front());
    lengths_.pop_front();
  }
  text_.erase(0, u.RemovedChars);
  if (!u.Lines.empty()) latest_.clear();
  for (const std::string& line : u.Lines) {
    latest_ += (latest_.empty() ? "" : " ") + line;
    text_ += line;
    text_ += '\n';
    lengths_.push_back(line.size() + 1);
  }
  return u;
}

}  // namespace pegloft
