/*
 * Keeps, for each kind of link call, the longest time seen in the run, and prints the table once
 * when all tests have ended. Timed calls enter through RecordCall and the report reads the table
 * in TearDown; both hold WorstLock, so calls may be timed on more than one thread. The two string
 * builders beside it serve the tests' expected and sent bytes.
 */
#include "LinkTestUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <mutex>

namespace pegloft::test {

namespace {

std::mutex WorstLock;
std::array<std::chrono::steady_clock::duration, ckCallKinds> Worst{};

class TCallReport : public ::testing::Environment {
 public:
  void TearDown() override {
    // Indexed by TCallKind, so the order must follow the enum: Names[4] belongs to ckCloseHanging.
    static const char* const Names[ckCallKinds] = {"Open",
                                                   "SendLine",
                                                   "Poll",
                                                   "Close",
                                                   "Close during a hanging connect",
                                                   "reference: a trivial call timed the same way"};
    std::printf("worst call on the caller's thread (microseconds):");
    const std::lock_guard<std::mutex> lock(WorstLock);
    for (int k = 0; k < ckCallKinds; ++k) {
      const double us = std::chrono::duration<double, std::micro>(Worst[k]).count();
      std::printf("%s %s %.1f", k == 0 ? "" : ",", Names[k], us);
    }
    std::printf("\n");
  }
};

// Registered during static initialization, before any test runs; googletest owns the object and
// deletes it.
[[maybe_unused]] ::testing::Environment* const Report =
    ::testing::AddGlobalTestEnvironment(new TCallReport);

}  // namespace

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  // A value above 127, such as 0x81, keeps its bit pattern as a char, and a zero is appended like
  // any other byte.
  for (const int v : values) s += static_cast<char>(v);
  return s;
}

std::string SecureMessageEnd(const std::string& host) {
  return "). A wss:// address needs a server that speaks TLS, which is normally port 443 (try "
         "wss://" +
         host +
         "); the server's own port (8765 unless it was changed) is plain: leave the wss:// off "
         "for it.";
}

void RecordReference() {
  static std::mutex lock;
  static long counter = 0;
  const auto start = std::chrono::steady_clock::now();
  {
    const std::lock_guard<std::mutex> guard(lock);
    ++counter;
  }
  // The guard's block has ended, so the time includes the unlock.
  RecordCall(ckReference, std::chrono::steady_clock::now() - start);
}

void RecordCall(TCallKind kind, std::chrono::steady_clock::duration took) {
  const std::lock_guard<std::mutex> lock(WorstLock);
  if (took > Worst[kind]) Worst[kind] = took;
}

}  // namespace pegloft::test
