// How the feed answers one HTTP request, with no socket in sight: the routes
// (the pages, the state, the WebSocket, a console line), the checks every
// request passes first, and the limits a request is read under. Each connection applies
// them to the requests it reads (feed/feed_connections.h).
#pragma once

#include <boost/beast/http.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

// A console line over HTTP (POST /command) is at most this long; a longer
// one gets 413.
inline constexpr std::uint64_t kMaxLineBody = 1024;

// Sets the parser's limits; call on a fresh parser before reading into it.
void limitRequest(RequestParser& parser);

// Why the plugin would not take these words as one of its lines, or nullopt
// when it would (feed/feed_lines.h). Called on the feed's thread.
using LineCheck = std::optional<std::string> (*)(const std::vector<std::string>& words);

// A body as one console line: one final LF or CR LF dropped, then UTF-8
// with no control byte, no ';' and no backslash, split into words at blanks
// with double quotes grouping them (no unclosed quote). The words, or why
// the body is no such line. The console splits a line so as well, but
// consoles differ on the rest, and a label with them can still be typed.
struct LineWords {
    std::string line;  // the line as it runs
    std::vector<std::string> words;
};
std::variant<LineWords, std::string> readLineBody(std::string_view body);

struct Answer {
    // The request is a WebSocket upgrade for the feed: the WebSocket's own
    // handshake answers it, and the server pushes the state from then on.
    // Otherwise response is the answer.
    bool openFeed = false;
    // The handshake comes from a page of another site (see isForeignOrigin),
    // which the server serves only within the share such pages have.
    bool foreign = false;
    // A console line to run on the game thread: the answer comes once it
    // ran (or could not begin in time). Otherwise response is the answer.
    std::optional<std::string> line;
    Response response;
};

// Host must be 127.0.0.1:<port> or localhost:<port> (403), the path one of
// /, /night, /control, /state.json, /feed (GET or HEAD, else 405) and /command (POST, else 405)
// (404 for any other), and a request for /feed a WebSocket upgrade whose key
// is 16 bytes in base64 (400); the rest of the handshake is the WebSocket's
// to judge. A line for /command comes from no page elsewhere (403 for an
// Origin not the page's own, or Sec-Fetch-Site: cross-site), is at most
// kMaxLineBody (413, and the connection closes) and is one of the plugin's
// lines (readLineBody, then check: 400). Every answer on /command is JSON,
// a refusal {"error":"<why>"}.
Answer answerRequest(const Request& request, std::uint16_t port, const std::string& stateJson,
                     LineCheck check);

// True when the request carries an Origin other than the page's own,
// http://127.0.0.1:<port> or http://localhost:<port> in any case. A request
// with no Origin comes from a program (a streaming program's browser
// source, an overlay tool), not from a page elsewhere.
bool isForeignOrigin(const Request& request, std::uint16_t port);

// The answer to a request that could not be read, of which the parser kept
// what it had read: 431 when its head is too long, for a line's body too
// long what answerRequest says to a line over the limit, 400 for anything
// else. The connection closes after it.
Response unreadableRequestAnswer(const boost::beast::error_code& error, const Request& partial,
                                 std::uint16_t port);

// The answer when every connection is taken: 503, and the connection closes.
Response busyAnswer();

// The answers to a line that was taken: 200 with what it said and the state
// right after it, {"line":..,"said":[..],"state":{..}}; or 503 with why it
// will never run (it did not begin in time, too many lines wait), and the
// connection closes.
Response lineAnswer(const Request& request, std::string_view line,
                    const std::vector<std::string>& said, std::string_view stateJson);
Response lineRefusal(const Request& request, http::status status, std::string_view why);

}  // namespace brawlkeeper::feed
