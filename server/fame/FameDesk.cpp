/*
 * Takes in records of cribbage games for the Hall of Fame and remembers which games were dealt
 * here. Submit replays a record to find its hand of 29, rewrites it in one canonical form and
 * stores it under that form's hash, so two spellings of the same game share a key. Dealt notes
 * each game in the store, which Submit later asks whether the submitted game was among them.
 */
#include "server/fame/FameDesk.h"

#include <vector>

#include "server/crypto/Sha256.h"

namespace pegloft::server {

namespace {

std::string MoveRecordText(int seat, const TCribMove& m) {
  static constexpr char Letters[] = "dcpkmg";
  // The move's kind is the index, so the letters must stay in the enum's order.
  std::string t = std::to_string(seat) + Letters[m.Kind];
  // The dot keeps two numbers apart: 1 and 23 would otherwise read like 12 and 3.
  if (m.Kind == mkDiscard) t += std::to_string(m.A) + "." + std::to_string(m.B);
  if (m.Kind == mkCut || m.Kind == mkPlay || m.Kind == mkClaim) t += std::to_string(m.A);
  return t;
}

}  // namespace

// Built from the parsed values, not the input's characters; empty if the record or a move does not
// parse. Seed 42, 2 players, no teams, target 121 and muggins begin "42.2.0.121.1:". Changing this
// form changes the hash that Submit stores records under.
std::string CanonicalRecord(std::string_view record) {
  TRecordHeader h;
  std::vector<std::string_view> pieces;
  if (!ParseRecord(record, h, pieces)) return "";
  std::string out = std::to_string(h.Seed) + "." + std::to_string(h.Players) + "." +
                    (h.Teams ? "1" : "0") + "." + std::to_string(h.Target) + "." +
                    (h.Muggins ? "1" : "0") + ":";
  for (const std::string_view piece : pieces) {
    if (piece.empty()) continue;
    int seat = 0;
    TCribMove move;
    if (!ParseMove(piece, seat, move)) return "";
    out += MoveRecordText(seat, move) + ",";
  }
  return out;
}

std::string UtcDay(std::time_t when) {
  std::tm tm{};
  gmtime_r(&when, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

void TFameDesk::Dealt(const TRecordHeader& header, std::time_t now) {
  store_.RememberDeal(header, now);
  // Once an hour is enough: a deletion walks the dealt games' time index.
  std::time_t due = nextPrune_.load();
  // Of several threads that find the time due, one wins the exchange and prunes. If due was 1000
  // and now is 1005, the next turn comes at 4605.
  if (now >= due && nextPrune_.compare_exchange_strong(due, now + 3600)) {
    store_.ForgetDealsBefore(now - DealtKeepSeconds);
  }
}

TFameAnswer TFameDesk::Submit(std::string_view record, bool tooLong, const std::string& name,
                              std::time_t now) {
  TFameAnswer answer;
  bool found = false;
  TPerfectFind find;
  int moves = 0;
  // The first test that fails gives the reason, and the length is tested before the costly replay.
  if (tooLong || record.size() > MaxRecordLength) {
    answer.Reason = "the record is longer than 60000 characters";
  } else if (record.empty()) {
    answer.Reason = "no record came with the name";
  } else if (!CheckRecord(record, found, find, moves)) {
    answer.Reason = "the record does not replay as a game of cribbage";
  } else if (!found) {
    answer.Reason = "there is no hand of 29 in the record";
  }
  if (!answer.Reason.empty()) return answer;

  const std::string canonical = CanonicalRecord(record);
  TFameEntry entry;
  TRecordHeader header;
  std::vector<std::string_view> pieces;
  ParseRecord(record, header, pieces);
  entry.Name = name;
  entry.Day = UtcDay(now);
  entry.Header = header;
  entry.HandNo = find.HandNo;
  entry.IsCrib = find.IsCrib;
  entry.Seat = find.ShowSeat;
  entry.Cards = find.Hand;
  // Can be true only while the store still remembers the deal: Dealt has those older than
  // DealtKeepSeconds forgotten.
  entry.DealtHere = store_.WasDealt(header);
  answer.Added = store_.Add(Sha256Hex(canonical), canonical, entry);
  answer.Rank = entry.Rank;
  // Success is judged by the rank in the entry after Add, not by Added, so an answer can be Ok
  // with Added false.
  answer.Ok = entry.Rank > 0;
  if (!answer.Ok) answer.Reason = "the Hall of Fame could not be written; try again later";
  return answer;
}

}  // namespace pegloft::server
