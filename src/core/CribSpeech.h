// The lines a screen reader should read out as they appear: every new
// narration line, then the deal banner, the result, the status line and the
// notice when they show a new text. It keeps the recent ones as one text, the
// window's live narration region.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace pegloft {

class TCribController;

class TSpeechFeed {
 public:
  static constexpr size_t MaxLines = 80;

  // What changed since the last Collect: RemovedChars dropped from the front
  // of Text(), then Lines appended, each followed by a line break.
  struct TUpdate {
    int RemovedChars = 0;
    std::vector<std::string> Lines;
  };
  TUpdate Collect(const TCribController& c);
  const std::string& Text() const { return text_; }
  // The lines of the last Collect that brought any, as one sentence.
  const std::string& Latest() const { return latest_; }

 private:
  // A shown text is read once when it appears or changes.
  struct TWatched {
    std::string Shown;
    void Check(const std::string& now, std::vector<std::string>& out);
  };

  long long logSeen_ = 0;
  TWatched banner_, result_, status_, notice_;
  std::deque<size_t> lengths_;  // of the lines held in text_, with their breaks
  std::string text_;
  std::string latest_;
};

}  // namespace pegloft
