/*
 * Builds the complete response to a plain HTTP request in memory. AnswerHttp sets the headers
 * common to all answers, then chooses status, type and body by method first and path second,
 * reading the store only for the two score routes. THttpConnection writes the result out, and
 * calls PathOf itself to recognise an upgrade.
 */
#include "server/net/HttpAnswer.h"

#include <boost/beast/http/field.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/verb.hpp>

#include "server/fame/FamePage.h"

namespace pegloft::server {

namespace http = boost::beast::http;

namespace {

constexpr int MaxFamePageEntries = 500;

}  // namespace

std::string PathOf(boost::beast::string_view target) {
  const std::size_t query = target.find('?');
  // Without a '?' find returns npos and substr keeps the whole target; "/ws?x=1" gives "/ws".
  return std::string(target.substr(0, query));
}

THttpResponse AnswerHttp(const THttpRequest& req, TFameStore& store) {
  THttpResponse res{http::status::ok, req.version()};
  res.set(http::field::server, "pegloft-server");
  res.set(http::field::cache_control, "no-cache");
  res.set("X-Content-Type-Options", "nosniff");
  // THttpConnection serves one request per connection, so the client must not wait to reuse it.
  res.keep_alive(false);
  const std::string path = PathOf(req.target());
  const bool get = req.method() == http::verb::get || req.method() == http::verb::head;
  if (!get) {
    res.result(http::status::method_not_allowed);
    res.set(http::field::allow, "GET, HEAD");
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.body() = "Only GET is served here.\n";
  } else if (path == "/pegloft/play/scores") {
    res.set(http::field::content_type, "text/html; charset=utf-8");
    res.set("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    res.body() = FamePageHtml(store.Newest(MaxFamePageEntries));
  } else if (path == "/pegloft/play/scores.json") {
    res.set(http::field::content_type, "application/json; charset=utf-8");
    res.body() = FameJson(store.Newest(MaxFamePageEntries));
  } else if (path == "/healthz") {
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.body() = "ok\n";
  } else {
    res.result(http::status::not_found);
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.body() =
        "Not found. Game clients connect to /ws; the Hall of Fame is at "
        "/pegloft/play/scores.\n";
  }
  res.prepare_payload();
  // Cleared only after prepare_payload has set Content-Length from the full body, so HEAD reports
  // the length GET would.
  if (req.method() == http::verb::head) res.body().clear();
  return res;
}

}  // namespace pegloft::server
