// The feed's answers to raw bytes, as the request fuzzer sends them: one
// connection's own code over an in-memory stream, every request of the input
// in turn, and where the reading stops.
#include <gtest/gtest.h>

#include "feed/feed_requests.h"
#include "feed_exchange.h"

namespace {

using brawlkeeper::feed::isForeignOrigin;
using brawlkeeper::feed::Request;

// The status lines of the answers. The answers' bodies here, and the
// state a handshake is sent, hold no "HTTP/1.1 ".
std::vector<std::string> statusLines(const std::string& answers) {
    std::vector<std::string> lines;
    for (std::size_t at = answers.find("HTTP/1.1 "); at != std::string::npos;
         at = answers.find("HTTP/1.1 ", at + 1)) {
        // The cut runs from the match up to the next line end, so "HTTP/1.1 200 OK\r\n" gives
        // "HTTP/1.1 200 OK". The next search starts one byte further on, or it would find the same
        // match again.
        lines.push_back(answers.substr(at, answers.find("\r\n", at) - at));
    }
    return lines;
}

// Each input goes whole into one exchange, and the list of status lines shows where the reading
// stopped. A case that should end the connection has a good request behind the last one answered:
// had the reading gone on, that request would add a "200 OK" to the list.
TEST(RequestAnswers, EveryRequestOfTheInputIsAnsweredUntilOneEndsTheConnection) {
    const std::string host = "Host: 127.0.0.1:8090\r\n";
    // The length is taken from the body, so the next request begins on the byte after it.
    // "bwk_undo\r\n" is sent as 10 bytes, its line end included.
    auto line = [&host](std::string_view body) {
        return "POST /command HTTP/1.1\r\n" + host +
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
    };
    const std::string get = "GET /state.json HTTP/1.1\r\n" + host + "\r\n";
    // After the 101 the stream is no longer HTTP, so the plain request that follows the handshake
    // in its case gets no status line.
    const std::string handshake =
        "GET /feed HTTP/1.1\r\n" + host +
        "Connection: Upgrade\r\nUpgrade: websocket\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    // The statuses are in the order of the requests. The sizes sit just past their limits: 9000
    // bytes against 8192 for a head or a body, 1025 against 1024 for a command line. A body too
    // long is a 400 on GET / but a 413 on /command.
    struct Case {
        const char* what;
        std::string input;
        std::vector<std::string> statuses;
    } cases[] = {
        {"two requests", get + get, {"HTTP/1.1 200 OK", "HTTP/1.1 200 OK"}},
        {"a closing request ends it",
         "GET / HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n" + get,
         {"HTTP/1.1 200 OK"}},
        {"a handshake ends it",
         get + handshake + get,
         {"HTTP/1.1 200 OK", "HTTP/1.1 101 Switching Protocols"}},
        {"an unfinished request waits", get + "GET / HTTP/1.1\r\nHo", {"HTTP/1.1 200 OK"}},
        {"a head over 8 KiB",
         "GET / HTTP/1.1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n",
         {"HTTP/1.1 431 Request Header Fields Too Large"}},
        {"a chunk line that fills the buffer",
         "GET / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n1;" +
             std::string(brawlkeeper::feed::kMaxRequestBuffer, 'x'),
         {"HTTP/1.1 400 Bad Request"}},
        {"a body over 8 KiB",
         "GET / HTTP/1.1\r\n" + host + "Content-Length: 9000\r\n\r\n" + std::string(9000, 'b'),
         {"HTTP/1.1 400 Bad Request"}},
        // A line runs on the game thread, here this one, and the next
        // request waits for its answer.
        {"two lines and a request",
         line("bwk_add blue goals 1") + line("bwk_undo\r\n") + get,
         {"HTTP/1.1 200 OK", "HTTP/1.1 200 OK", "HTTP/1.1 200 OK"}},
        {"a refused line keeps the connection",
         line("bwk_feed_port 9") + line("sim_unload") + line("bwk_value") + get,
         {"HTTP/1.1 400 Bad Request", "HTTP/1.1 400 Bad Request", "HTTP/1.1 400 Bad Request",
          "HTTP/1.1 200 OK"}},
        {"a line over 1 KiB ends it",
         line(std::string(1025, 'a')) + get,
         {"HTTP/1.1 413 Payload Too Large"}},
        {"a line beyond what is read ends it",
         "POST /command HTTP/1.1\r\n" + host + "Content-Length: 9000\r\n\r\n" +
             std::string(9000, 'b') + get,
         {"HTTP/1.1 413 Payload Too Large"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bwktest::FeedExchange exchange = bwktest::exchangeWithFeed(c.input, 8090);
        // Comparing whole lists catches an answer too many as well as one missing. A failure
        // prints the raw answers.
        EXPECT_EQ(statusLines(exchange.answers), c.statuses) << exchange.answers;
        // Once the client has gone, its connection has given its slot back.
        EXPECT_EQ(exchange.connectionsLeft, 0u);
    }
}

TEST(RequestAnswers, ALinesAnswerSaysWhatItSaidAndTheStateAfter) {
    const std::string line = "bwk_value \"Red \xc3\xa9\" 2\n";
    std::string answers = bwktest::exchangeWithFeed(
                              "POST /command HTTP/1.1\r\nHost: localhost:8090\r\n"
                              "Content-Length: " +
                                  std::to_string(line.size()) + "\r\n\r\n" + line,
                              8090)
                              .answers;
    // The body starts after the first blank line, whose four bytes are skipped.
    std::string body = answers.substr(answers.find("\r\n\r\n") + 4);
    // The line comes back without its newline, its quotes escaped and its two UTF-8 bytes
    // unchanged. Those bytes stand in ordinary literals between the raw ones, because a raw
    // literal would keep "\xc3" as four characters.
    EXPECT_TRUE(body.starts_with(R"({"line":"bwk_value \"Red )"
                                 "\xc3\xa9"
                                 R"(\" 2","said":["ran bwk_value \"Red )"
                                 "\xc3\xa9"
                                 R"(\" 2"],"state":{"seq":1,)"))
        << body;
    // One brace closes the state and the other the whole answer, so nothing follows the state.
    EXPECT_TRUE(body.ends_with("}}")) << body;
}

// Scheme, host and port must all match, with letter case ignored. An origin without a port means
// port 80, so it is foreign to 8090. The rows with 80901 and with more text after 8090 would pass
// if only the beginning were compared.
TEST(RequestAnswers, OnlyThePagesOwnOriginOrNoneIsAtHome) {
    struct Case {
        const char* origin;  // nullptr: none sent
        bool foreign;
    } cases[] = {
        {nullptr, false},
        {"http://127.0.0.1:8090", false},
        {"http://localhost:8090", false},
        {"HTTP://LOCALHOST:8090", false},
        {"", true},
        {"null", true},
        {"http://127.0.0.1", true},
        {"http://127.0.0.1:80", true},
        {"https://127.0.0.1:8090", true},
        {"http://127.0.0.1:80901", true},
        {"http://127.0.0.1:8090.attacker.example", true},
        {"http://attacker.example:8090", true},
        {"http://", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin ? c.origin : "no Origin");
        Request request{boost::beast::http::verb::get, "/feed", 11};
        // A null row leaves the header out, which counts as at home. The empty row sends the
        // header with no value, which counts as foreign.
        if (c.origin) request.set(boost::beast::http::field::origin, c.origin);
        EXPECT_EQ(isForeignOrigin(request, 8090), c.foreign);
    }
    // Port 80 is left out of an origin, as of a Host.
    Request atPort80{boost::beast::http::verb::get, "/feed", 11};
    atPort80.set(boost::beast::http::field::origin, "http://localhost");
    EXPECT_FALSE(isForeignOrigin(atPort80, 80));
}

}  // namespace
