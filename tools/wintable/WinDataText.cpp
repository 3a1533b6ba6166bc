#include "WinDataText.h"

namespace pegloft {

namespace {

// Numbers twelve to a line, each followed by a comma.
template <typename It>
std::string Numbers(It first, It last, const std::string& indent) {
  std::string out;
  int onLine = 0;
  for (It it = first; it != last; ++it) {
    out += onLine == 0 ? indent : " ";
    out += std::to_string(*it) + ",";
    if (++onLine == 12) {
      out += "\n";
      onLine = 0;
    }
  }
  if (onLine > 0) out += "\n";
  return out;
}

template <size_t N>
std::string Row(const std::array<int64_t, N>& values) {
  return "    {\n" + Numbers(values.begin(), values.end(), "        ") + "    },\n";
}

std::string Grid(const TPegGrid& grid) {
  std::string out = "    {{\n";
  for (const auto& row : grid) out += "        {" + Numbers(row.begin(), row.end(), "") + "},\n";
  return out + "    }},\n";
}

std::string CountsText(const TDealCounts& c) {
  std::string out = "    " + std::to_string(c.Deals) + ",\n    " + std::to_string(c.Heels) + ",\n";
  out += Grid(c.Pegging) + Grid(c.DealerFirst) + Grid(c.PoneFirst);
  return out + Row(c.PoneHand) + Row(c.DealerHand) + Row(c.Crib) + Row(c.DealerShow);
}

// One class a line: deals, own points, other points.
std::string KeepRows(const TKeepPegCounts& counts) {
  std::string out;
  for (const TKeepPegCount& c : counts)
    out += "    {" + std::to_string(c.Deals) + ", " + std::to_string(c.Own) + ", " +
           std::to_string(c.Other) + "},\n";
  return out;
}

// The top of a generated file, down to the opening of its data.
std::string Head(const std::string& note, const std::string& header) {
  return "// Written by pegloft-wintable (tools/wintable): " + note +
         "\n// Do not edit by hand; run the tool again.\n#include \"" + header +
         "\"\n\nnamespace pegloft {\n\n// clang-format off\n";
}

const char* const Tail = "// clang-format on\n\n}  // namespace pegloft\n";

}  // namespace

std::string WinDataText(const TDealCounts& counts, const std::vector<uint16_t>& win121,
                        const std::vector<uint16_t>& win61, const std::string& note) {
  std::string out = Head(note, "ai/CribWinData.h") + "const TDealCounts ShippedDealCounts{\n" +
                    CountsText(counts) + "};\n\n";
  out += "const uint16_t ShippedWin121[121 * 121] = {\n" +
         Numbers(win121.begin(), win121.end(), "    ") + "};\n\n";
  out += "const uint16_t ShippedWin61[61 * 61] = {\n" +
         Numbers(win61.begin(), win61.end(), "    ") + "};\n";
  return out + Tail;
}

std::string KeepPegDataText(const TKeepPegCounts& counts, const std::string& note) {
  return Head(note, "ai/CribKeepPegData.h") + "const TKeepPegCounts ShippedKeepPegCounts{{\n" +
         KeepRows(counts) + "}};\n" + Tail;
}

}  // namespace pegloft
