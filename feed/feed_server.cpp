// Every connection starts as HTTP: it reads one request at a time, under the
// request time, and answers it (feed/feed_requests.h). A handshake for /feed
// turns it into a feed client, which is sent the state at once and then
// every newer one. All of it runs on the feed's one thread; only publish()
// is called from the game thread.
#include "feed/feed_server.h"

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#endif

#include "feed/feed_requests.h"

namespace brawlkeeper {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Json = std::shared_ptr<const std::string>;

namespace {

class FeedClient;

// How long an answer may take to leave, for a client that reads slowly.
constexpr std::chrono::seconds kWriteTime{10};
// What a feed client may send us in one message; it is read and dropped.
constexpr std::size_t kMaxClientMessage = 4096;

// A program the game starts must not inherit the feed's sockets: a copy of
// the listener there would hold the port, and take its connections, after
// the feed has closed it.
template <class Socket>
void keepFromChildren(Socket& socket) {
#ifdef _WIN32
    SOCKET handle = socket.native_handle();
    SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
#else
    fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC);
#endif
}

}  // namespace

struct FeedServer::Impl {
    Impl(std::uint16_t port, FeedLimits limits, Json state)
        : port(port), limits(limits), stateJson(std::move(state)) {}

    void acceptNext();
    void deliver();

    const std::uint16_t port;
    const FeedLimits limits;

    // Handed over by the game thread.
    std::mutex handover;
    BoardState published;
    std::uint64_t publishedSeq = 0;
    std::atomic<bool> deliveryQueued{false};

    // The feed's thread only. Declared before the context, whose end
    // destroys the connections that still use them.
    BoardState delivering;
    Json stateJson;
    std::size_t connections = 0;
    std::list<std::weak_ptr<FeedClient>> clients;

    asio::io_context io{1};
    asio::executor_work_guard<asio::io_context::executor_type> keepRunning{io.get_executor()};
    tcp::acceptor acceptor{io};
    asio::steady_timer acceptRetry{io};
    std::thread thread;
};

namespace {

using Impl = FeedServer::Impl;

// One of the connections the limit counts, for as long as it lives.
class ConnectionSlot {
  public:
    explicit ConnectionSlot(Impl& server) : server_(&server) { ++server.connections; }
    ConnectionSlot(ConnectionSlot&& other) noexcept : server_(std::exchange(other.server_, {})) {}
    ConnectionSlot& operator=(ConnectionSlot&&) = delete;
    ~ConnectionSlot() {
        if (server_ != nullptr) --server_->connections;
    }
    Impl& server() const { return *server_; }

  private:
    Impl* server_;
};

class FeedClient : public std::enable_shared_from_this<FeedClient> {
  public:
    FeedClient(beast::tcp_stream stream, ConnectionSlot slot)
        : socket_(std::move(stream)), slot_(std::move(slot)) {}

    void open(const feed::Request& request) {
        // The WebSocket keeps its own times from here on.
        beast::get_lowest_layer(socket_).expires_never();
        socket_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        socket_.read_message_max(kMaxClientMessage);
        socket_.text(true);
        socket_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
            if (!error) self->start();
        });
    }

    // Sends json after whatever is being sent now; a newer one replaces it.
    void send(Json json) {
        if (writing_) {
            next_ = std::move(json);
            return;
        }
        writing_ = std::move(json);
        socket_.async_write(asio::buffer(*writing_),
                            [self = shared_from_this()](beast::error_code error, std::size_t) {
                                self->writing_.reset();
                                if (error) return;
                                if (self->next_) self->send(std::move(self->next_));
                            });
    }

  private:
    void start() {
        Impl& server = slot_.server();
        server.clients.push_back(weak_from_this());
        send(server.stateJson);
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

    websocket::stream<beast::tcp_stream> socket_;
    ConnectionSlot slot_;
    beast::flat_buffer incoming_;
    Json writing_;
    Json next_;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
  public:
    HttpConnection(tcp::socket socket, ConnectionSlot slot)
        : stream_(std::move(socket)), slot_(std::move(slot)) {}

    void readNext() {
        parser_.emplace();
        feed::limitRequest(*parser_);
        stream_.expires_after(slot_.server().limits.requestTime);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                             self->onRequest(error);
                         });
    }

  private:
    void onRequest(beast::error_code error) {
        if (error) {
            // Gone, silent too long, or a socket failure: nothing to answer.
            bool unreadable =
                error.category() == http::make_error_code(http::error::header_limit).category();
            if (error != http::error::end_of_stream && unreadable) {
                write(feed::unreadableRequestAnswer(error));
            }
            return;
        }
        Impl& server = slot_.server();
        feed::Answer answer = feed::answerRequest(parser_->get(), server.port, *server.stateJson);
        if (!answer.openFeed) {
            write(std::move(answer.response));
            return;
        }
        auto client = std::make_shared<FeedClient>(std::move(stream_), std::move(slot_));
        client->open(parser_->release());
    }

    void write(feed::Response response) {
        response_ = std::move(response);
        stream_.expires_after(kWriteTime);
        http::async_write(
            stream_, response_, [self = shared_from_this()](beast::error_code error, std::size_t) {
                if (error) return;
                if (self->response_.keep_alive()) {
                    self->readNext();
                } else {
                    beast::error_code ignored;
                    self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                }
            });
    }

    beast::tcp_stream stream_;
    ConnectionSlot slot_;
    beast::flat_buffer buffer_;
    std::optional<feed::RequestParser> parser_;
    feed::Response response_;
};

// The answer to one connection too many: 503, then the connection closes.
void turnAway(tcp::socket socket) {
    struct Refusal {
        beast::tcp_stream stream;
        feed::Response response = feed::busyAnswer();
    };
    auto refusal = std::make_shared<Refusal>(Refusal{beast::tcp_stream(std::move(socket))});
    refusal->stream.expires_after(kWriteTime);
    http::async_write(refusal->stream, refusal->response,
                      [refusal](beast::error_code, std::size_t) {
                          beast::error_code ignored;
                          refusal->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                      });
}

}  // namespace

void Impl::acceptNext() {
    acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted) return;
        if (error) {
            // Out of descriptors or memory for a moment: try again shortly
            // rather than spin.
            acceptRetry.expires_after(std::chrono::milliseconds(100));
            acceptRetry.async_wait([this](beast::error_code waited) {
                if (!waited) acceptNext();
            });
            return;
        }
        keepFromChildren(socket);
        if (connections >= limits.connections) {
            turnAway(std::move(socket));
        } else {
            std::make_shared<HttpConnection>(std::move(socket), ConnectionSlot(*this))->readNext();
        }
        acceptNext();
    });
}

void Impl::deliver() {
    // Cleared first: a state published while this one is rendered queues
    // another delivery.
    deliveryQueued.store(false);
    std::uint64_t seq;
    {
        std::lock_guard<std::mutex> lock(handover);
        delivering = published;
        seq = publishedSeq;
    }
    stateJson = std::make_shared<const std::string>(boardStateJson(delivering, seq));
    for (auto client = clients.begin(); client != clients.end();) {
        if (auto live = client->lock()) {
            live->send(stateJson);
            ++client;
        } else {
            client = clients.erase(client);
        }
    }
}

std::unique_ptr<FeedServer> FeedServer::listen(std::uint16_t port, const BoardState& state,
                                               std::uint64_t seq, std::string& error,
                                               FeedLimits limits) {
    auto impl = std::make_unique<Impl>(
        port, limits, std::make_shared<const std::string>(boardStateJson(state, seq)));
    impl->published = state;
    impl->publishedSeq = seq;
    tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
    tcp::acceptor& acceptor = impl->acceptor;
    beast::error_code failure;
    acceptor.open(endpoint.protocol(), failure);
    if (!failure) keepFromChildren(acceptor);
#ifdef _WIN32
    // Without this, Windows lets another program bind the same port over ours.
    using ExclusiveAddress = asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
    if (!failure) acceptor.set_option(ExclusiveAddress(true), failure);
#else
    // A port left in TIME_WAIT by the last listener may be taken again at once.
    if (!failure) acceptor.set_option(tcp::acceptor::reuse_address(true), failure);
#endif
    if (!failure) acceptor.bind(endpoint, failure);
    if (!failure) acceptor.listen(asio::socket_base::max_listen_connections, failure);
    if (failure) {
        error = failure.message();
        return nullptr;
    }
    Impl& server = *impl;
    server.acceptNext();
    server.thread = std::thread([&server] {
        while (true) {
            try {
                server.io.run();
                return;
            } catch (...) {
                // One connection's failure (out of memory, say) ends that
                // connection's work only; the feed goes on serving.
            }
        }
    });
    return std::unique_ptr<FeedServer>(new FeedServer(std::move(impl)));
}

FeedServer::FeedServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FeedServer::~FeedServer() {
    impl_->io.stop();
    impl_->thread.join();
    // What the connections still had queued goes with the context, which
    // closes their sockets.
}

std::uint16_t FeedServer::port() const {
    return impl_->port;
}

void FeedServer::publish(const BoardState& state, std::uint64_t seq) {
    {
        std::lock_guard<std::mutex> lock(impl_->handover);
        impl_->published = state;
        impl_->publishedSeq = seq;
    }
    if (!impl_->deliveryQueued.exchange(true)) {
        asio::post(impl_->io, [server = impl_.get()] { server->deliver(); });
    }
}

}  // namespace brawlkeeper
