// The first request of every connection, in the manner of Beast's own
// examples: an upgrade on "/ws" is accepted by Beast's WebSocket stream and
// the connection becomes a game connection; anything else is answered and
// closed.
#pragma once

#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <optional>

#include "server/net/GameConnection.h"
#include "server/net/HttpAnswer.h"

namespace pegloft::server {

constexpr auto RequestTimeout = std::chrono::seconds(30);

// What a game connection runs on: the bare socket for plain connections
// (a tcp_stream's per-operation timer only costs CPU on every frame), the
// TLS stream itself otherwise.
template <class Stream>
struct TGameLayer {
  using Type = Stream;
  static Stream&& Take(Stream& s) { return std::move(s); }
};
template <>
struct TGameLayer<TTcpStream> {
  using Type = TSocket;
  static TSocket Take(TTcpStream& s) { return s.release_socket(); }
};

template <class Stream>
class THttpConnection : public std::enable_shared_from_this<THttpConnection<Stream>> {
 public:
  THttpConnection(Stream&& stream, TServer::TImpl& server, std::unique_ptr<TTicket> ticket,
                  uint64_t id)
      : stream_(std::move(stream)), server_(server), ticket_(std::move(ticket)), id_(id) {}

  void Run() {
    if constexpr (std::is_same_v<Stream, TTlsStream>) {
      beast::get_lowest_layer(stream_).expires_after(RequestTimeout);
      stream_.async_handshake(net::ssl::stream_base::server,
                              [self = this->shared_from_this()](const beast::error_code& ec) {
                                if (!ec) self->Read();
                              });
    } else {
      Read();
    }
  }

 private:
  using TLayer = TGameLayer<Stream>;
  using TWsStream = beast::websocket::stream<typename TLayer::Type>;

  void Read() {
    parser_.emplace();
    parser_->header_limit(8192);
    parser_->body_limit(4096);
    beast::get_lowest_layer(stream_).expires_after(RequestTimeout);
    beast::http::async_read(stream_, buffer_, *parser_,
                            [self = this->shared_from_this()](const beast::error_code& ec,
                                                              std::size_t) { self->OnRead(ec); });
  }

  void OnRead(const beast::error_code& ec) {
    if (ec) return;
    THttpRequest req = parser_->release();
    if (beast::websocket::is_upgrade(req) && PathOf(req.target()) == "/ws") return Upgrade(req);
    auto res = std::make_shared<THttpResponse>(AnswerHttp(req, *server_.store));
    server_.Log("connection " + std::to_string(id_) + " from " + ticket_->Address() + ": " +
                std::string(req.method_string()) + " " + PathOf(req.target()) + " " +
                std::to_string(res->result_int()));
    beast::http::async_write(stream_, *res,
                             [self = this->shared_from_this(), res](
                                 const beast::error_code&, std::size_t) { self->Close(); });
  }

  // Beast checks the request and writes the answer; the stream then comes
  // back out for the game connection's own frames.
  void Upgrade(const THttpRequest& req) {
    beast::get_lowest_layer(stream_).expires_never();
    auto ws = std::make_shared<TWsStream>(TLayer::Take(stream_));
    ws->set_option(beast::websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws->set_option(
        beast::websocket::stream_base::decorator([](beast::websocket::response_type& res) {
          res.set(beast::http::field::server, "pegloft-server");
        }));
    ws->async_accept(req, [self = this->shared_from_this(), ws](const beast::error_code& ec) {
      if (ec) return;
      auto game = std::make_shared<TGameConnection<typename TLayer::Type>>(
          std::move(ws->next_layer()), self->server_, std::move(self->ticket_), self->id_);
      const auto early = self->buffer_.cdata();
      game->Start(std::string_view(static_cast<const char*>(early.data()), early.size()));
    });
  }

  void Close() {
    if constexpr (std::is_same_v<Stream, TTlsStream>) {
      beast::get_lowest_layer(stream_).expires_after(RequestTimeout);
      stream_.async_shutdown([self = this->shared_from_this()](const beast::error_code&) {});
    } else {
      beast::error_code ignored;
      stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }
  }

  Stream stream_;
  TServer::TImpl& server_;
  std::unique_ptr<TTicket> ticket_;
  const uint64_t id_;
  beast::flat_buffer buffer_;
  std::optional<beast::http::request_parser<beast::http::string_body>> parser_;
};

}  // namespace pegloft::server
