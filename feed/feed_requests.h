// How the feed answers one HTTP request, with no socket in sight: the routes
// (the page, the state, the WebSocket), the checks every request passes
// first, and the limits a request is read under. Each connection applies
// them to the requests it reads (feed/feed_connections.h).
#pragma once

#include <boost/beast/http.hpp>
#include <cstdint>
#include <string>
#include <string_view>

namespace brawlkeeper::feed {

namespace http = boost::beast::http;

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;
using RequestParser = http::request_parser<http::string_body>;

// A request head longer than this gets 431.
inline constexpr std::uint32_t kMaxRequestHead = 8 * 1024;
// GET and HEAD carry no body worth reading; a longer one is refused as bad.
inline constexpr std::uint64_t kMaxRequestBody = 8 * 1024;
// What a connection's input buffer may hold: a request whose parts stay
// within the limits above but that never ends (a chunk line without its end,
// say) is refused as bad once it fills the buffer.
inline constexpr std::size_t kMaxRequestBuffer = kMaxRequestHead + kMaxRequestBody + 1024;

// Sets the parser's limits; call on a fresh parser before reading into it.
void limitRequest(RequestParser& parser);

struct Answer {
    // The request is a WebSocket upgrade for the feed: the WebSocket's own
    // handshake answers it, and the server pushes the state from then on.
    // Otherwise response is the answer.
    bool openFeed = false;
    // The handshake comes from a page of another site (see isForeignOrigin),
    // which the server serves only within the share such pages have.
    bool foreign = false;
    Response response;
};

// Host must be 127.0.0.1:<port> or localhost:<port> (403), the method GET
// or HEAD (405), the path one of /, /night, /state.json and /feed (404), and a
// request for /feed a WebSocket upgrade whose key is 16 bytes in base64
// (400); the rest of the handshake is the WebSocket's to judge.
Answer answerRequest(const Request& request, std::uint16_t port, const std::string& stateJson);

// True when the request carries an Origin other than the page's own,
// http://127.0.0.1:<port> or http://localhost:<port> in any case. A request
// with no Origin comes from a program (a streaming program's browser
// source, an overlay tool), not from a page elsewhere.
bool isForeignOrigin(const Request& request, std::uint16_t port);

// The answer to a request that could not be read: 431 when its head is too
// long, 400 for anything else. The connection closes after it.
Response unreadableRequestAnswer(const boost::beast::error_code& error);

// The answer when every connection is taken: 503, and the connection closes.
Response busyAnswer();

}  // namespace brawlkeeper::feed
