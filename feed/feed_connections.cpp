// Every connection starts as HTTP: it reads one request at a time, under the
// request time, and answers it (feed/feed_requests.h). A handshake for /feed
// turns it into a feed client, which is sent the state at once and then
// every newer one. A connection that ends after an answer drains what the
// client still sends before it closes. The limits on connections are told
// in feed_connections.h.
#include "feed/feed_connections.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <list>
#include <optional>

#include "feed/feed_requests.h"

namespace brawlkeeper::feed {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Impl = FeedServer::Impl;
using Clock = std::chrono::steady_clock;

namespace {

// Connections open at once, and of them the feed clients a page of another
// site may hold.
constexpr std::size_t kMaxConnections = 64;
constexpr std::size_t kForeignClients = 8;
// A connection that has not sent a whole request by then is closed.
constexpr std::chrono::seconds kRequestTime{10};
// How long an answer may take to leave, for a client that reads slowly.
constexpr std::chrono::seconds kWriteTime{10};
// A feed client whose socket has taken no state for this long is dropped.
constexpr std::chrono::seconds kStalledWrite{30};
// After its last answer, how long and how much of a closing connection's
// input is read and dropped.
constexpr std::chrono::seconds kDrainTime{2};
constexpr std::size_t kMaxDrained = 64 * 1024;
// What a feed client may send in one message; it is read and dropped.
constexpr std::size_t kMaxClientMessage = 4096;

// One of the connections the limit counts, for as long as it lives.
class ConnectionSlot {
  public:
    explicit ConnectionSlot(Impl& server) : server_(&server) { ++server.connections; }
    ConnectionSlot(ConnectionSlot&& other) noexcept : server_(std::exchange(other.server_, {})) {}
    ConnectionSlot& operator=(ConnectionSlot&&) = delete;
    ~ConnectionSlot() { release(); }
    void release() {
        if (server_ != nullptr) --std::exchange(server_, nullptr)->connections;
    }

  private:
    Impl* server_;
};

// Closes a connection after its last answer: the sending side is shut, then
// the client's input is drained until it closes or the drain time passes.
// Closed with unread input, the connection would be reset, and a Windows
// client would lose the answer it had already been sent.
class Farewell : public std::enable_shared_from_this<Farewell> {
  public:
    Farewell(beast::tcp_stream stream, std::optional<ConnectionSlot> slot)
        : stream_(std::move(stream)), slot_(std::move(slot)) {}

    static void start(beast::tcp_stream stream, std::optional<ConnectionSlot> slot = {}) {
        auto farewell = std::make_shared<Farewell>(std::move(stream), std::move(slot));
        beast::error_code ignored;
        farewell->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        farewell->stream_.expires_after(kDrainTime);
        farewell->drain();
    }

  private:
    void drain() {
        stream_.async_read_some(
            asio::buffer(sink_),
            [self = shared_from_this()](beast::error_code error, std::size_t count) {
                self->drained_ += count;
                if (!error && self->drained_ < kMaxDrained) self->drain();
            });
    }

    beast::tcp_stream stream_;
    std::optional<ConnectionSlot> slot_;
    char sink_[4096];
    std::size_t drained_ = 0;
};

}  // namespace

class FeedClient : public std::enable_shared_from_this<FeedClient> {
  public:
    FeedClient(Impl& server, beast::tcp_stream stream, ConnectionSlot slot, bool foreign)
        : server_(server), socket_(std::move(stream)), slot_(std::move(slot)), foreign_(foreign) {
        if (foreign_) ++server_.foreignClients;
    }
    ~FeedClient() {
        if (foreign_) --server_.foreignClients;
    }
    FeedClient(const FeedClient&) = delete;
    FeedClient& operator=(const FeedClient&) = delete;

    void open(const Request& request) {
        // The WebSocket keeps its own times from here on: the handshake's,
        // and pings to a client that has gone quiet.
        beast::get_lowest_layer(socket_).expires_never();
        socket_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        socket_.read_message_max(kMaxClientMessage);
        socket_.text(true);
        socket_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
            if (!error) self->start();
        });
    }

    // A client still being sent an older state gets only the newest after it.
    void send(Json json) {
        if (writing_) {
            // Its socket has taken nothing for a long while: it reads no
            // more, or its sending keeps the idle time from ending it.
            if (Clock::now() - writeStarted_ > kStalledWrite) {
                beast::get_lowest_layer(socket_).close();
                return;
            }
            next_ = std::move(json);
            return;
        }
        writing_ = std::move(json);
        writeStarted_ = Clock::now();
        socket_.async_write(asio::buffer(*writing_),
                            [self = shared_from_this()](beast::error_code error, std::size_t) {
                                self->writing_.reset();
                                if (error) return;
                                if (self->next_) self->send(std::move(self->next_));
                            });
    }

    // Its pending work ends with an error, and the client with it.
    void close() { beast::get_lowest_layer(socket_).close(); }

  private:
    void start() {
        // The delivery forgets the clients that have gone.
        server_.clients.push_back(weak_from_this());
        send(server_.currentState());
        readNext();
    }

    // Nothing a client sends means anything; reading keeps the socket's
    // control frames and its close answered.
    void readNext() {
        socket_.async_read(incoming_,
                           [self = shared_from_this()](beast::error_code error, std::size_t) {
                               if (error) return;
                               self->incoming_.clear();
                               self->readNext();
                           });
    }

    Impl& server_;
    websocket::stream<beast::tcp_stream> socket_;
    ConnectionSlot slot_;
    const bool foreign_;
    beast::flat_buffer incoming_;
    Json writing_;
    Clock::time_point writeStarted_;
    Json next_;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
  public:
    HttpConnection(Impl& server, tcp::socket socket)
        : server_(server), stream_(std::move(socket)), slot_(server) {}
    ~HttpConnection() { stopWaiting(); }
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    void readNext() {
        waitingAt_ = server_.waiting.insert(server_.waiting.end(), weak_from_this());
        parser_.emplace();
        limitRequest(*parser_);
        stream_.expires_after(kRequestTime);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                             self->onRequest(error);
                         });
    }

    // Makes room for a new connection: this one has sent no whole request
    // since it began waiting, so nothing it asked for is lost.
    void giveWay() {
        stopWaiting();
        slot_.release();
        stream_.close();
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
            if (unreadable) write(unreadableRequestAnswer(error));
            return;
        }
        Answer answer = answerRequest(parser_->get(), server_.port, *server_.currentState());
        if (!answer.openFeed) {
            write(std::move(answer.response));
            return;
        }
        if (answer.foreign && server_.foreignClients >= kForeignClients) {
            write(busyAnswer());
            return;
        }
        auto client = std::make_shared<FeedClient>(server_, std::move(stream_), std::move(slot_),
                                                   answer.foreign);
        client->open(parser_->release());
    }

    void write(Response response) {
        response_ = std::move(response);
        stream_.expires_after(kWriteTime);
        http::async_write(stream_, response_,
                          [self = shared_from_this()](beast::error_code error, std::size_t) {
                              if (error) return;
                              if (self->response_.keep_alive()) {
                                  self->readNext();
                              } else {
                                  Farewell::start(std::move(self->stream_), std::move(self->slot_));
                              }
                          });
    }

    Impl& server_;
    beast::tcp_stream stream_;
    ConnectionSlot slot_;
    std::optional<std::list<std::weak_ptr<HttpConnection>>::iterator> waitingAt_;
    // Bounded, so that a request that never ends (a chunk line without its
    // end, say) cannot grow it: past the bound it is answered 400.
    beast::flat_buffer buffer_{kMaxRequestBuffer};
    std::optional<RequestParser> parser_;
    Response response_;
};

namespace {

void turnAway(tcp::socket socket) {
    struct Refusal {
        beast::tcp_stream stream;
        Response response = busyAnswer();
    };
    auto refusal = std::make_shared<Refusal>(Refusal{beast::tcp_stream(std::move(socket))});
    refusal->stream.expires_after(kWriteTime);
    http::async_write(refusal->stream, refusal->response,
                      [refusal](beast::error_code error, std::size_t) {
                          if (!error) Farewell::start(std::move(refusal->stream));
                      });
}

}  // namespace

void serveConnection(Impl& server, tcp::socket socket) {
    if (server.connections >= kMaxConnections && !server.waiting.empty()) {
        if (auto oldest = server.waiting.front().lock()) oldest->giveWay();
    }
    if (server.connections >= kMaxConnections) {
        turnAway(std::move(socket));
        return;
    }
    std::make_shared<HttpConnection>(server, std::move(socket))->readNext();
}

void sendState(FeedClient& client, Json json) {
    client.send(std::move(json));
}

void closeClient(FeedClient& client) {
    client.close();
}

}  // namespace brawlkeeper::feed
