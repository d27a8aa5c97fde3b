// The listener, the hand-over of states and their delivery. listen() and
// publish() run on the game thread; everything else, on the feed's one
// thread.
#include "feed/feed_server.h"

#include <boost/asio/post.hpp>

#include "feed/feed_connections.h"
#include "feed/feed_faults.h"
#include "feed/feed_server_impl.h"
#include "feed/state_json.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#endif

namespace brawlkeeper {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// A program the game starts must not inherit the feed's sockets: a copy of
// the listener there would hold the port, and take its connections, after
// the feed has closed it; a copy of a connection would keep its page from
// seeing the feed close. Asio opens and accepts sockets that children
// inherit, on both platforms, and has no option against it, so each socket
// is marked as soon as Asio hands it over, in the platform's own words:
// Windows passes handles only to programs started to inherit them, Linux
// every descriptor not marked close-on-exec.
template <class Socket>
void keepFromChildren(Socket& socket) {
#ifdef _WIN32
    const SOCKET handle = socket.native_handle();
    SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
#else
    const int handle = socket.native_handle();
    ::fcntl(handle, F_SETFD, ::fcntl(handle, F_GETFD) | FD_CLOEXEC);
#endif
}

void openListener(tcp::acceptor& acceptor, error_code& failure) {
    acceptor.open(tcp::v4(), failure);
    if (failure) return;
    keepFromChildren(acceptor);
#ifdef _WIN32
    // Without this, Windows lets another program bind the same port over ours.
    using ExclusiveAddress = asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
    acceptor.set_option(ExclusiveAddress(true), failure);
#else
    // A port left in TIME_WAIT by the last listener may be taken again at once.
    acceptor.set_option(tcp::acceptor::reuse_address(true), failure);
#endif
}

}  // namespace

void FeedServer::Impl::acceptNext() {
    acceptor.async_accept(io, [this](error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted) return;
        if (error) {
            // Out of descriptors or memory for a moment: try again shortly
            // rather than spin. (Asio itself takes a connection aborted
            // before its accept, or an interrupted call, as a reason to
            // wait on.)
            acceptRetry.expires_after(std::chrono::milliseconds(100));
            acceptRetry.async_wait([this](error_code waited) {
                if (!waited) acceptNext();
            });
            return;
        }
        // Waiting again comes first, so that nothing below can stop the
        // accepting by throwing.
        acceptNext();
        keepFromChildren(socket);
        feed::serveConnection(*this, boost::beast::tcp_stream(std::move(socket)));
    });
}

const feed::Json& FeedServer::Impl::currentState() {
    std::uint64_t seq = publishedSeq.load(std::memory_order_acquire);
    if (seq != renderedSeq) {
        {
            std::lock_guard<std::mutex> lock(handover);
            rendering = published;
            seq = publishedSeq.load(std::memory_order_relaxed);
        }
        feed::failRenderIfOrdered();
        stateJson = std::make_shared<const std::string>(boardStateJson(rendering, seq));
        renderedSeq = seq;
    }
    return stateJson;
}

void FeedServer::Impl::deliver() {
    // Cleared before the state is read: a change handed over from here on
    // wakes the thread again.
    wakePending.exchange(false, std::memory_order_acq_rel);
    clients.remove_if([](const std::weak_ptr<feed::FeedClient>& c) { return c.expired(); });
    if (clients.empty()) return;
    const std::uint64_t before = renderedSeq;
    feed::Json json;
    try {
        json = currentState();
    } catch (...) {
        // Out of memory, say. This state is lost; rather than leave every
        // page showing the one before it as live, each client is closed:
        // its page says "disconnected" and comes back for the state as it
        // is then. The next change is delivered as usual.
        for (const auto& client : clients) {
            if (auto live = client.lock()) live->close();
        }
        return;
    }
    if (renderedSeq == before) return;
    for (const auto& client : clients) {
        auto live = client.lock();
        if (!live) continue;
        try {
            live->send(json);
        } catch (...) {
            // A client that cannot be sent this state is not left behind on
            // the last one it has; the others still get it.
            live->close();
        }
    }
}

void FeedServer::Impl::lineDone(const std::shared_ptr<CommandLine>& line) {
    auto found = lineClients.find(line.get());
    if (found == lineClients.end()) return;
    std::shared_ptr<feed::LineClient> client = found->second.lock();
    lineClients.erase(found);
    if (!client) return;
    // The state right after the line, as /state.json served it then.
    if (line->seq == renderedSeq && stateJson) {
        client->lineAnswered(*line, *stateJson);
    } else {
        client->lineAnswered(*line, boardStateJson(line->state, line->seq));
    }
}

std::unique_ptr<FeedServer> FeedServer::listen(std::uint16_t port, const BoardState& state,
                                               std::uint64_t seq, FeedLines lines,
                                               std::string& error) {
    std::unique_ptr<FeedServer> server(
        new FeedServer(std::make_unique<Impl>(port, std::move(lines))));
    // Rendered on the feed's thread when it is first asked for.
    server->publish(state, seq);
    Impl& impl = *server->impl_;
    tcp::acceptor& acceptor = impl.acceptor;
    error_code failure;
    openListener(acceptor, failure);
    if (!failure) acceptor.bind({asio::ip::address_v4::loopback(), port}, failure);
    if (!failure) acceptor.listen(asio::socket_base::max_listen_connections, failure);
    if (failure) {
        error = failure.message();
        return nullptr;
    }
    impl.acceptNext();
    impl.thread = std::thread([&impl] {
        while (true) {
            try {
                impl.io.run();
                return;
            } catch (...) {
                // One connection's failure (out of memory, say) ends that
                // connection's work only, and its close: the handler that
                // threw held the connection. The feed goes on serving.
            }
        }
    });
    return server;
}

FeedServer::FeedServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FeedServer::~FeedServer() {
    impl_->io.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    // What the connections still had queued goes with the context, which
    // closes their sockets.
}

std::uint16_t FeedServer::port() const {
    return impl_->port;
}

void FeedServer::answer(std::shared_ptr<CommandLine> line) {
    Impl& impl = *impl_;
    boost::asio::post(impl.io, [&impl, line = std::move(line)] { impl.lineDone(line); });
}

void FeedServer::publish(const BoardState& state, std::uint64_t seq) {
    Impl& impl = *impl_;
    {
        std::lock_guard<std::mutex> lock(impl.handover);
        impl.published = state;
        impl.publishedSeq.store(seq, std::memory_order_release);
    }
    if (impl.wakePending.exchange(true, std::memory_order_acq_rel)) return;
    try {
        boost::asio::post(impl.io, [&impl] { impl.deliver(); });
    } catch (...) {
        // No memory for the wake: the state waits for the next change's.
        impl.wakePending.store(false, std::memory_order_release);
        throw;
    }
}

}  // namespace brawlkeeper
