// What the server answers a plain HTTP request: the Hall of Fame page, the
// same as JSON, a health check, and refusals.
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <string>

#include "server/fame/FameStore.h"

namespace pegloft::server {

using THttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using THttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// The request's path without its query.
std::string PathOf(boost::beast::string_view target);

THttpResponse AnswerHttp(const THttpRequest& req, TFameStore& store);

}  // namespace pegloft::server
