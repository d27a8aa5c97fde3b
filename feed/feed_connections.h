// The feed's connections, on the feed's thread. Every connection starts as
// HTTP: it reads one request at a time, under the request time, and answers
// it (feed/feed_requests.h). A request for /feed that is a WebSocket upgrade
// turns it into a feed client: the stream's own handshake answers it, a bad
// one with its refusal, and a client is sent the state at once and then
// every newer one. A request for /command hands its line to the game
// thread and answers once the line ran, or could not begin in time. A
// connection that ends after an answer gives its place back at once, then
// drains what the client still sends for a short while before it closes.
//
// The code is written for any stream: the server serves sockets
// (beast::tcp_stream), and the request fuzzer serves the same code an
// in-memory stream, with StreamControls of its own.
//
// At most 64 connections are open at once, each counted from its accept to
// its close. Who a connection is for is known only once its request is read,
// so until then it counts against the 64 as any other, and it holds its
// place only while no one needs it: when all 64 are taken, the connection
// that has waited longest for a request (its first, or its next on a kept-
// alive one) is closed to make room, having sent nothing that is lost. A
// browser sends its request at once and sends it again on a fresh connection
// when a kept-alive one closes, so only a connection that sends nothing
// gives way. Only when every connection is being served is a new one
// refused (503). Pages of other sites share 8 of the slots as feed clients:
// a handshake whose Origin is another site's, beyond that share, gets 503
// at once. So the page's own origin, programs that send no Origin and every
// plain request (the page, /state.json) always find a slot while foreign
// pages hold theirs.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <utility>

#include "feed/feed_requests.h"
#include "feed/feed_server_impl.h"

namespace brawlkeeper::feed {

// What a connection does to its stream besides reading and writing: a
// socket's stream keeps the connection's times and shuts its sending side.
template <class Stream>
struct StreamControls {
    static void expiresAfter(Stream& stream, std::chrono::seconds time) {
        stream.expires_after(time);
    }
    static void expiresNever(Stream& stream) { stream.expires_never(); }
    static void shutSending(Stream& stream) {
        boost::beast::error_code ignored;
        stream.socket().shutdown(boost::asio::socket_base::shutdown_send, ignored);
    }
};

namespace connections {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using Clock = std::chrono::steady_clock;

// Connections open at once, and of them the feed clients a page of another
// site may hold.
inline constexpr std::size_t kMaxConnections = 64;
inline constexpr std::size_t kForeignClients = 8;
// A connection that has not sent a whole request by then is closed.
inline constexpr std::chrono::seconds kRequestTime{10};
// How long an answer may take to leave, for a client that reads slowly.
inline constexpr std::chrono::seconds kWriteTime{10};
// A feed client whose socket has taken no state for this long is dropped.
inline constexpr std::chrono::seconds kStalledWrite{30};
// After its last answer, how long and how much of a closing connection's
// input is read and dropped, and how many such connections drain at once
// beside the 64 (a new one beyond them ends the oldest drain).
inline constexpr std::chrono::seconds kDrainTime{2};
inline constexpr std::size_t kMaxDrained = 64 * 1024;
inline constexpr std::size_t kMaxClosing = 64;
// Lines handed to the game thread and not yet answered, at most; and how
// long one may wait there to begin.
inline constexpr std::size_t kMaxWaitingLines = 16;
inline constexpr std::chrono::seconds kLineBegin{2};
// What a feed client may send in one message; it is read and dropped.
inline constexpr std::size_t kMaxClientMessage = 4096;

// One of the connections the limit counts, for as long as it lives.
class ConnectionSlot {
  public:
    explicit ConnectionSlot(FeedServer::Impl& server) : server_(&server) { ++server.connections; }
    ConnectionSlot(ConnectionSlot&& other) noexcept : server_(std::exchange(other.server_, {})) {}
    ConnectionSlot& operator=(ConnectionSlot&&) = delete;
    ~ConnectionSlot() { release(); }
    void release() {
        if (server_ != nullptr) --std::exchange(server_, nullptr)->connections;
    }

  private:
    FeedServer::Impl* server_;
};

// Closes a connection after its last answer: its place among the 64 is
// given back at once, the sending side is shut, then the client's input is
// drained until it closes or the drain time passes. Closed with unread
// input, the connection would be reset, and the client (on Windows, or one
// that still sends) would lose the answer it had already been sent.
template <class Stream>
class Farewell final : public ClosingConnection,
                       public std::enable_shared_from_this<Farewell<Stream>> {
  public:
    Farewell(FeedServer::Impl& server, Stream stream)
        : server_(server), stream_(std::move(stream)) {}
    ~Farewell() {
        if (at_ != server_.closing.end()) server_.closing.erase(at_);
    }
    Farewell(const Farewell&) = delete;
    Farewell& operator=(const Farewell&) = delete;

    static void start(FeedServer::Impl& server, Stream stream,
                      std::optional<ConnectionSlot> slot = {}) {
        slot.reset();
        if (server.closing.size() >= kMaxClosing) {
            if (auto oldest = server.closing.front().lock()) oldest->closeNow();
        }
        auto farewell = std::make_shared<Farewell>(server, std::move(stream));
        farewell->at_ = server.closing.insert(server.closing.end(), farewell->weak_from_this());
        StreamControls<Stream>::shutSending(farewell->stream_);
        StreamControls<Stream>::expiresAfter(farewell->stream_, kDrainTime);
        farewell->drain();
    }

    // Its read ends with an error, and the drain with it.
    void closeNow() override {
        server_.closing.erase(at_);
        at_ = server_.closing.end();
        beast::get_lowest_layer(stream_).close();
    }

  private:
    void drain() {
        stream_.async_read_some(
            asio::buffer(sink_),
            [self = this->shared_from_this()](beast::error_code error, std::size_t count) {
                self->drained_ += count;
                if (!error && self->drained_ < kMaxDrained) self->drain();
            });
    }

    FeedServer::Impl& server_;
    Stream stream_;
    std::list<std::weak_ptr<ClosingConnection>>::iterator at_ = server_.closing.end();
    char sink_[4096];
    std::size_t drained_ = 0;
};

template <class Stream>
class WebSocketClient final : public FeedClient,
                              public std::enable_shared_from_this<WebSocketClient<Stream>> {
  public:
    WebSocketClient(FeedServer::Impl& server, Stream stream, ConnectionSlot slot, bool foreign)
        : server_(server), socket_(std::move(stream)), slot_(std::move(slot)), foreign_(foreign) {
        if (foreign_) ++server_.foreignClients;
    }
    ~WebSocketClient() {
        if (foreign_) --server_.foreignClients;
    }
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // The handshake is the stream's own: it answers 101, or refuses what is
    // no sound handshake (426 with the version it speaks for another
    // version, 400 for the rest) and the connection then closes.
    void open(const Request& request) {
        // The WebSocket keeps its own times from here on: the handshake's,
        // and pings to a client that has gone quiet.
        StreamControls<Stream>::expiresNever(socket_.next_layer());
        socket_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        socket_.set_option(websocket::stream_base::decorator([](websocket::response_type& answer) {
            if (answer.result() != http::status::switching_protocols) answer.keep_alive(false);
        }));
        socket_.read_message_max(kMaxClientMessage);
        socket_.text(true);
        socket_.async_accept(request, [self = this->shared_from_this()](beast::error_code error) {
            if (!error) {
                self->start();
            } else if (error == websocket::condition::handshake_failed) {
                Farewell<Stream>::start(self->server_, std::move(self->socket_.next_layer()),
                                        std::move(self->slot_));
            }
        });
    }

    // A client still being sent an older state gets only the newest after it.
    void send(Json json) override {
        if (writing_) {
            // Its socket has taken nothing for a long while: it reads no
            // more, or its sending keeps the idle time from ending it.
            if (Clock::now() - writeStarted_ > kStalledWrite) {
                close();
                return;
            }
            next_ = std::move(json);
            return;
        }
        writing_ = std::move(json);
        writeStarted_ = Clock::now();
        socket_.async_write(asio::buffer(*writing_), [self = this->shared_from_this()](
                                                         beast::error_code error, std::size_t) {
            self->writing_.reset();
            if (error) return;
            if (self->next_) self->send(std::move(self->next_));
        });
    }

    // Its pending work ends with an error, and the client with it.
    void close() override { beast::get_lowest_layer(socket_).close(); }

  private:
    void start() {
        // The delivery forgets the clients that have gone.
        server_.clients.push_back(this->weak_from_this());
        send(server_.currentState());
        readNext();
    }

    // Nothing a client sends means anything; reading keeps the socket's
    // control frames and its close answered.
    void readNext() {
        socket_.async_read(incoming_,
                           [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                               if (error) return;
                               self->incoming_.clear();
                               self->readNext();
                           });
    }

    FeedServer::Impl& server_;
    websocket::stream<Stream> socket_;
    ConnectionSlot slot_;
    const bool foreign_;
    beast::flat_buffer incoming_;
    Json writing_;
    Clock::time_point writeStarted_;
    Json next_;
};

template <class Stream>
class HttpConnection final : public WaitingConnection,
                             public LineClient,
                             public std::enable_shared_from_this<HttpConnection<Stream>> {
  public:
    HttpConnection(FeedServer::Impl& server, Stream stream)
        : server_(server), stream_(std::move(stream)), slot_(server), lineTimer_(server.io) {}
    ~HttpConnection() { stopWaiting(); }
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    void readNext() {
        waitingAt_ = server_.waiting.insert(server_.waiting.end(), this->weak_from_this());
        parser_.emplace();
        limitRequest(*parser_);
        StreamControls<Stream>::expiresAfter(stream_, kRequestTime);
        http::async_read(stream_, buffer_, *parser_,
                         [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                             self->onRequest(error);
                         });
    }

    // Makes room for a new connection: this one has sent no whole request
    // since it began waiting, so nothing it asked for is lost.
    void giveWay() override {
        stopWaiting();
        slot_.release();
        stream_.close();
    }

    // The line has run: its answer, and the connection goes on.
    void lineAnswered(const CommandLine& line, const std::string& stateJson) override {
        line_.reset();
        lineTimer_.cancel();
        write(lineAnswer(parser_->get(), line.text, line.said, stateJson));
    }

  private:
    void stopWaiting() {
        if (waitingAt_) server_.waiting.erase(*std::exchange(waitingAt_, std::nullopt));
    }

    void onRequest(beast::error_code error) {
        stopWaiting();
        if (error == http::error::end_of_stream) return;
        if (error) {
            // A request that could not be read is answered; a client gone,
            // silent too long or failing on the socket is not.
            bool unreadable =
                error.category() == http::make_error_code(http::error::header_limit).category();
            if (unreadable) write(unreadableRequestAnswer(error, parser_->get(), server_.port));
            return;
        }
        Answer answer = answerRequest(parser_->get(), server_.port, *server_.currentState(),
                                      server_.lines.check);
        if (answer.line) {
            takeLine(std::move(*answer.line));
            return;
        }
        if (!answer.openFeed) {
            write(std::move(answer.response));
            return;
        }
        if (answer.foreign && server_.foreignClients >= kForeignClients) {
            write(busyAnswer());
            return;
        }
        auto client = std::make_shared<WebSocketClient<Stream>>(server_, std::move(stream_),
                                                                std::move(slot_), answer.foreign);
        client->open(parser_->release());
    }

    // Hands the line to the game thread, unless too many wait already, and
    // waits for its answer; reading the next request waits too.
    void takeLine(std::string text) {
        const Request& request = parser_->get();
        if (server_.lineClients.size() >= kMaxWaitingLines) {
            write(lineRefusal(request, http::status::service_unavailable,
                              "too many lines are waiting"));
            return;
        }
        auto line = std::make_shared<CommandLine>(std::move(text));
        server_.lineClients.emplace(line.get(), this->weak_from_this());
        line_ = line;
        try {
            server_.lines.take(line);
        } catch (...) {
            // No memory for the hand-over: the line never runs.
            server_.lineClients.erase(line.get());
            line_.reset();
            write(lineRefusal(request, http::status::service_unavailable,
                              "the game did not take it in time"));
            return;
        }
        waitForLine(line);
    }

    // A line that has not begun when its time is up never runs: its client
    // is told so. One that has begun is answered when it is back.
    void waitForLine(const std::shared_ptr<CommandLine>& line) {
        lineTimer_.expires_after(kLineBegin);
        lineTimer_.async_wait([self = this->shared_from_this(), line](beast::error_code) {
            if (self->line_ != line) return;
            if (!line->expire()) {
                self->waitForLine(line);
                return;
            }
            self->server_.lineClients.erase(line.get());
            self->line_.reset();
            self->write(lineRefusal(self->parser_->get(), http::status::service_unavailable,
                                    "the game did not take it in time"));
        });
    }

    void write(Response response) {
        response_ = std::move(response);
        StreamControls<Stream>::expiresAfter(stream_, kWriteTime);
        http::async_write(stream_, response_,
                          [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                              if (error) return;
                              if (self->response_.keep_alive()) {
                                  self->readNext();
                              } else {
                                  Farewell<Stream>::start(self->server_, std::move(self->stream_),
                                                          std::move(self->slot_));
                              }
                          });
    }

    FeedServer::Impl& server_;
    Stream stream_;
    ConnectionSlot slot_;
    std::optional<std::list<std::weak_ptr<WaitingConnection>>::iterator> waitingAt_;
    // Bounded, so that a request that never ends (a chunk line without its
    // end, say) cannot grow it: past the bound it is answered 400.
    beast::flat_buffer buffer_{kMaxRequestBuffer};
    std::optional<RequestParser> parser_;
    Response response_;
    // The line its client waits on, if any, and the time it may take to begin.
    std::shared_ptr<CommandLine> line_;
    asio::steady_timer lineTimer_;
};

template <class Stream>
void turnAway(FeedServer::Impl& server, Stream stream) {
    struct Refusal {
        Stream stream;
        Response response = busyAnswer();
    };
    auto refusal = std::make_shared<Refusal>(Refusal{std::move(stream)});
    StreamControls<Stream>::expiresAfter(refusal->stream, kWriteTime);
    http::async_write(refusal->stream, refusal->response,
                      [&server, refusal](beast::error_code error, std::size_t) {
                          if (!error) Farewell<Stream>::start(server, std::move(refusal->stream));
                      });
}

}  // namespace connections

// Serves a connection just accepted, or answers it 503 and closes it when
// every connection is being served.
template <class Stream>
void serveConnection(FeedServer::Impl& server, Stream stream) {
    using namespace connections;
    if (server.connections >= kMaxConnections && !server.waiting.empty()) {
        if (auto oldest = server.waiting.front().lock()) oldest->giveWay();
    }
    if (server.connections >= kMaxConnections) {
        turnAway(server, std::move(stream));
        return;
    }
    std::make_shared<HttpConnection<Stream>>(server, std::move(stream))->readNext();
}

}  // namespace brawlkeeper::feed
