// The entries a room writes in its journal: written and read back alike,
// and every entry that is not quite right refused.
#include <gtest/gtest.h>

#include "server/crypto/Sha256.h"
#include "server/rooms/RoomRecord.h"

namespace pegloft::server {
namespace {

const std::string Hash = Sha256Hex("0123456789abcdef0123456789abcdef");

TEST(RoomRecord, ReadsBackWhatItWrites) {
  TRoomRecord room;
  room.Config = TRoomConfig{4, true, 3, 1, 60, true};
  room.HostSeat = 2;
  room.Seats[0] = TSeatRecord{seComputer, "", ""};
  room.Seats[2] = TSeatRecord{sePerson, "Ann\u00a0Lee", Hash};
  room.Seats[3] = TSeatRecord{sePerson, "twentybytesofnameABC", Sha256Hex("x")};
  const std::string text = RoomRecordText(room);
  EXPECT_EQ(text, "room 4 1 3 1 60 1 2 _ # +" + Hash + "Ann\u00a0Lee +" + Sha256Hex("x") +
                      "twentybytesofnameABC");
  const TRoomEntry back = ParseRoomEntry(text);
  ASSERT_EQ(back.Kind, ekRoom);
  EXPECT_EQ(RoomRecordText(back.Room), text);
  EXPECT_EQ(back.Room.Seats[2].TokenHash, Hash);
  EXPECT_EQ(back.Room.Seats[2].Name, "Ann\u00a0Lee");

  const TRoomEntry start = ParseRoomEntry(StartText(123456, room.Config));
  ASSERT_EQ(start.Kind, ekStart);
  EXPECT_EQ(start.Seed, 123456);
  EXPECT_EQ(start.Room.Config.Timer, 60);

  for (const TCribMove move :
       {TCribMove{mkDiscard, 3, -1}, TCribMove{mkCut, 51, -1}, TCribMove{mkPlay, 0, -1},
        TCribMove{mkContinue, 0, -1}, TCribMove{mkClaim, 29, -1}, TCribMove{mkMuggins, 0, -1}}) {
    const TMoveRecord m{17, 3, move, -2147483647};
    const std::string line = MoveRecordLine(m);
    const TRoomEntry e = ParseRoomEntry(line);
    ASSERT_EQ(e.Kind, ekMove) << line;
    EXPECT_EQ(MoveRecordLine(e.Move), line);
  }
}

TEST(RoomRecord, RefusesEntriesThatAreNotQuiteRight) {
  const std::string person = "+" + Hash + "Ann";
  const char* const refused[] = {
      "",
      "rooms 2 0 0 1 0 0 0 +x # # #",
      "room 2 0 0 1 0 0 0 # # #",        // a seat missing
      "room 2 0 0 1 0 0 -1 # # # # #",   // one too many
      "room 5 0 0 1 0 0 -1 # # # #",     // five players
      "room 2 1 0 1 0 0 -1 # # # #",     // teams of one
      "room 2 0 0 2 0 0 -1 # # # #",     // no such skill
      "room 2 0 0 1 3601 0 -1 # # # #",  // the timer's limit passed
      "room 2 0 0 1 0 0 2 # # # #",      // the host on a seat the game lacks
      "room 2 0 0 1 0 0 0 _ # # #",      // the host a computer
      "room 2 0 0 1 0 0 -1 # # _ #",     // a computer beyond the players
      "room 2 0 0 1 0 0 -1 + # # #",     // a person without a hash
      "start 77 2 0 0 1",                // a setting missing
      "start x 2 0 0 1 0",               // no seed
      "start 77 2 0 0 1 0 9",            // a word too many
      "mv 3 0 p",                        // no check value
      "mv 3 0 p 1",                      // the move lacks its card
      "mv -1 0 p 1 5",                   // no such number
      "mv 3 4 p 1 5",                    // no such seat
      "mv 3 0 p 6 5",                    // no such card
      "mv 3 0 z 5",                      // no such move
      "mv 3 0 p 1 12345678901",          // a check value past 32 bits
  };
  for (const char* text : refused) EXPECT_EQ(ParseRoomEntry(text).Kind, ekBad) << text;

  // Near misses of a person's seat: the hash one digit short, in capitals,
  // and the name one byte too long.
  const std::string base = "room 2 0 0 1 0 0 0 ";
  EXPECT_EQ(ParseRoomEntry(base + person + " # # #").Kind, ekRoom);
  EXPECT_EQ(ParseRoomEntry(base + "+" + Hash.substr(1) + "Ann # # #").Kind, ekBad);
  std::string upper = Hash;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(ParseRoomEntry(base + "+" + upper + "Ann # # #").Kind, ekBad);
  EXPECT_EQ(ParseRoomEntry(base + "+" + Hash + std::string(20, 'n') + " # # #").Kind, ekRoom);
  EXPECT_EQ(ParseRoomEntry(base + "+" + Hash + std::string(21, 'n') + " # # #").Kind, ekBad);
  EXPECT_EQ(ParseRoomEntry(base + "+" + Hash + " # # #").Kind, ekBad);  // no name
  // The longest entry read, and one byte more.
  const std::string padded = "start 77 2 0 0 1 0";
  EXPECT_EQ(ParseRoomEntry(padded + std::string(1024 - padded.size(), ' ')).Kind, ekStart);
  EXPECT_EQ(ParseRoomEntry(padded + std::string(1025 - padded.size(), ' ')).Kind, ekBad);
}

}  // namespace
}  // namespace pegloft::server
