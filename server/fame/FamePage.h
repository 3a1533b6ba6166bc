// The Hall of Fame as a web page and as JSON.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/fame/FameStore.h"

namespace pegloft::server {

std::string HtmlEscape(std::string_view text);
std::string JsonEscape(std::string_view text);
// "5♣", "10♥", "J♠".
std::string CardText(int card);
// "5♣ 5♦ 5♥ J♠, starter 5♠".
std::string HandText(const TFameEntry& entry);

std::string FamePageHtml(const std::vector<TFameEntry>& entries);
std::string FameJson(const std::vector<TFameEntry>& entries);

}  // namespace pegloft::server
