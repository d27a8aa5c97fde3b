#include "feed_client.h"

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cctype>

namespace bwktest {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

tcp::endpoint loopback(std::uint16_t port) {
    return {asio::ip::address_v4::loopback(), port};
}

// Runs one asynchronous operation started by start(handler) to its end or
// until wait passes, when cancel() stops it. The error it ended with, or
// timed_out.
template <class Start, class Cancel>
beast::error_code runFor(asio::io_context& io, std::chrono::milliseconds wait, Start start,
                         Cancel cancel) {
    beast::error_code result = asio::error::timed_out;
    bool done = false;
    // A context that ran out of work stays stopped, and without this a second call on the same one
    // would return from run_for at once.
    io.restart();
    start([&](beast::error_code error, auto&&...) {
        done = true;
        result = error;
    });
    io.run_for(wait);
    // The handler refers to locals here and to the caller's buffers, so it has to run before this
    // returns. Cancelling completes the operation, and the second run delivers that completion,
    // whose own error is then replaced by timed_out.
    if (!done) {
        cancel();
        io.restart();
        io.run();
        result = asio::error::timed_out;
    }
    return result;
}

std::string lower(std::string text) {
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// Binding to port 0 makes the system choose the port. The acceptor closes on return, so nothing
// reserves the number for the caller afterwards.
std::uint16_t freePort() {
    asio::io_context io;
    tcp::acceptor probe(io, loopback(0));
    return probe.local_endpoint().port();
}

HttpReply httpRequest(std::uint16_t port, std::string_view method, std::string_view target,
                      const std::map<std::string, std::string>& headers, std::string_view body) {
    asio::io_context io;
    tcp::socket socket(io);
    HttpReply reply;
    beast::error_code error;
    socket.connect(loopback(port), error);
    if (error) return reply;
    http::request<http::string_body> request{http::string_to_verb(method), target, 11};
    // A method the library has no verb for is sent under its own text.
    if (request.method() == http::verb::unknown) request.method_string(method);
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    for (const auto& [name, value] : headers) {
        if (value.empty()) {
            request.erase(name);
        } else {
            request.set(name, value);
        }
    }
    // Set after the caller's headers, so it wins over a Connection among them. The server is asked
    // to close after its one answer.
    request.set(http::field::connection, "close");
    // prepare_payload() adds the Content-Length. With another method the body argument is not
    // sent.
    if (request.method() == http::verb::post) {
        request.body() = body;
        request.prepare_payload();
    }
    http::write(socket, request, error);
    if (error) return reply;
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // An answer to HEAD may announce a length yet carry no body; without the skip the parser would
    // wait for those bytes until the limit.
    parser.skip(request.method() == http::verb::head);
    error = runFor(
        io, 5s, [&](auto handler) { http::async_read(socket, buffer, parser, std::move(handler)); },
        [&] { socket.close(); });
    if (error) return reply;
    const auto& response = parser.get();
    reply.status = response.result_int();
    for (const auto& field : response) {
        // When a name comes more than once, the last value is kept.
        reply.headers[lower(std::string(field.name_string()))] = std::string(field.value());
    }
    reply.body = response.body();
    return reply;
}

std::string rawExchange(std::uint16_t port, std::string_view bytes,
                        std::chrono::milliseconds quiet) {
    RawConnection connection(port);
    connection.send(bytes);
    // The first bytes may take a while; once they come, a quiet moment ends it.
    std::string all = connection.receive(5s);
    // One receive() gives at most 16384 bytes, so an answer of 40000 takes at least three rounds.
    // The quiet time starts anew with each round.
    while (!connection.closed()) {
        std::string more = connection.receive(quiet);
        if (more.empty()) break;
        all += more;
    }
    return all;
}

struct PortHolder::State {
    asio::io_context io;
    tcp::acceptor acceptor{io};
};

// These calls take no error code, so a port that cannot be had throws. Connections are never
// accepted, only left in the listener's queue.
PortHolder::PortHolder(std::uint16_t port) : state_(std::make_unique<State>()) {
    state_->acceptor.open(tcp::v4());
    state_->acceptor.bind(loopback(port));
    state_->acceptor.listen();
}

PortHolder::~PortHolder() = default;

std::string addressInUseText() {
    return beast::error_code(asio::error::address_in_use).message();
}

// A connection that succeeds gives false, and so does one that fails for another reason than a
// refusal.
bool connectionRefused(std::uint16_t port) {
    asio::io_context io;
    tcp::socket socket(io);
    beast::error_code error;
    socket.connect(loopback(port), error);
    return error == asio::error::connection_refused;
}

struct RawConnection::State {
    // Declared before the socket, so that it is destroyed after it.
    asio::io_context io;
    tcp::socket socket{io};
};

RawConnection::RawConnection(std::uint16_t port) : state_(std::make_unique<State>()) {
    beast::error_code error;
    state_->socket.connect(loopback(port), error);
    // A failed connect counts as closed from the start, which makes receive() return at once.
    closed_ = static_cast<bool>(error);
}

RawConnection::~RawConnection() = default;

void RawConnection::send(std::string_view bytes) {
    beast::error_code error;
    asio::write(state_->socket, asio::buffer(bytes.data(), bytes.size()), error);
}

std::string RawConnection::receive(std::chrono::milliseconds wait) {
    if (closed_) return "";
    char chunk[16384];
    std::size_t got = 0;
    beast::error_code error = runFor(
        state_->io, wait,
        [&](auto handler) {
            state_->socket.async_read_some(asio::buffer(chunk),
                                           [&got, handler](beast::error_code e, std::size_t n) {
                                               got = n;
                                               handler(e);
                                           });
        },
        [&] { state_->socket.cancel(); });
    // A timeout leaves the connection usable for another receive(). A read that completed just as
    // it was cancelled has still set got, so its bytes are returned and not lost.
    if (error && error != asio::error::timed_out) closed_ = true;
    return std::string(chunk, got);
}

struct FeedSocket::State {
    asio::io_context io;
    websocket::stream<tcp::socket> socket{io};
    beast::flat_buffer buffer;
    // A read is left running past a wait that timed out: cancelling one
    // would fail the WebSocket for good.
    bool reading = false;
    // Empty while the read runs; afterwards it holds the read's result, which is an error code
    // without an error when a message came.
    std::optional<beast::error_code> finished;
};

FeedSocket::FeedSocket(std::uint16_t port, std::string_view target, int receiveBuffer,
                       std::string_view origin)
    : state_(std::make_unique<State>()) {
    beast::error_code error;
    tcp::socket& socket = state_->socket.next_layer();
    // Opened by hand, because the receive buffer has to be set before connecting to count for the
    // window agreed on then.
    socket.open(tcp::v4(), error);
    if (!error && receiveBuffer != 0) {
        socket.set_option(asio::socket_base::receive_buffer_size(receiveBuffer), error);
    }
    if (!error) socket.connect(loopback(port), error);
    if (error) return;
    // Allows messages up to 64 MiB; a longer one fails the read.
    state_->socket.read_message_max(64 * 1024 * 1024);
    if (!origin.empty()) {
        state_->socket.set_option(websocket::stream_base::decorator(
            [origin = std::string(origin)](websocket::request_type& request) {
                request.set(http::field::origin, origin);
            }));
    }
    state_->socket.handshake("127.0.0.1:" + std::to_string(port), target, error);
    connected_ = !error;
}

// Closing the socket ends a read still running, and running the context delivers its handler while
// the State it refers to is alive. No WebSocket close is sent.
FeedSocket::~FeedSocket() {
    beast::error_code ignored;
    state_->socket.next_layer().close(ignored);
    state_->io.restart();
    state_->io.run();
}

std::optional<std::string> FeedSocket::next(std::chrono::milliseconds wait) {
    if (!connected_ || closed_) return std::nullopt;
    State& s = *state_;
    // Only one read runs at a time. If next(100ms) times out and the message comes later, the
    // following next() finds that same read and returns its message. The buffer is cleared only
    // before a new read, or the last message would be joined to this one.
    if (!s.reading) {
        s.reading = true;
        s.finished.reset();
        s.buffer.clear();
        s.socket.async_read(s.buffer,
                            [&s](beast::error_code error, std::size_t) { s.finished = error; });
    }
    s.io.restart();
    s.io.run_for(wait);
    if (!s.finished) return std::nullopt;
    s.reading = false;
    if (*s.finished) {
        closed_ = true;
        return std::nullopt;
    }
    return beast::buffers_to_string(s.buffer.data());
}

void FeedSocket::send(std::string_view text) {
    beast::error_code ignored;
    state_->socket.write(asio::buffer(text.data(), text.size()), ignored);
}

}  // namespace bwktest
