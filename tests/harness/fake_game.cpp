/*
 * Plays the game's end of a stats connection on the loopback address: it accepts clients over
 * plain TCP or WebSocket, sends them messages cut into chosen writes, and records the bytes they
 * send. FakeGame hands its work to one thread that runs the io_context and owns the sockets, while
 * results come back to the test through fields guarded by State's mutex and announced on its
 * condition variable. A serve goes from startServing through beginServing, cutWrites and writeNext
 * to finishServing, and is put aside in waitingServe until a connection is ready. StalledPort
 * stands apart from this: it fills a listener's queue so that a further connect is left waiting.
 */
#include "fake_game.h"

#include <algorithm>
#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace bwktest {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
using Clock = std::chrono::steady_clock;

namespace {

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The cast matters where char is signed: a UTF-8 byte such as 0xc3 would be
                // negative there, count as below 0x20 and be escaped. With it such bytes pass
                // through unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// A server's frames go unmasked.
void appendFrame(std::string& wire, int opcode, bool final, std::string_view payload) {
    // The top bit marks the last frame of a message and the low four hold the opcode, so a text
    // message in one frame starts with 0x81.
    wire += static_cast<char>((final ? 0x80 : 0) | opcode);
    std::uint64_t size = payload.size();
    // Up to 125 the length is the byte itself; 126 announces two length bytes and 127 eight,
    // highest first. A payload of 300 bytes, 0x012c, is written as 126, 0x01, 0x2c.
    if (size < 126) {
        wire += static_cast<char>(size);
    } else if (size <= 0xffff) {
        wire += static_cast<char>(126);
        for (int shift = 8; shift >= 0; shift -= 8) wire += static_cast<char>(size >> shift);
    } else {
        wire += static_cast<char>(127);
        for (int shift = 56; shift >= 0; shift -= 8) wire += static_cast<char>(size >> shift);
    }
    wire += payload;
}

// The programs a test starts must not inherit the game's sockets: a copy of
// the listener there would keep the port answering after goAway().
#ifdef _WIN32
void keepFromChildren(SOCKET handle) {
    SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
}
#endif

// Listens on the loopback address; port 0 lets the system choose one. Each step runs only if the
// one before it succeeded, so the error thrown at the end is the first that occurred.
void openListener(tcp::acceptor& acceptor, std::uint16_t port) {
    error_code failure;
#ifdef _WIN32
    acceptor.open(tcp::v4(), failure);
    if (!failure) keepFromChildren(acceptor.native_handle());
#else
    // The flag is set in the same call that makes the socket. Set afterwards, it would leave a
    // moment in which a program started by another thread could inherit the descriptor.
    int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0) throw std::runtime_error("fake game: no socket");
    acceptor.assign(tcp::v4(), handle, failure);
#endif
    // The connections it closed itself wait out their time on this port.
    if (!failure) acceptor.set_option(tcp::acceptor::reuse_address(true), failure);
    if (!failure) acceptor.bind({asio::ip::address_v4::loopback(), port}, failure);
    if (!failure) acceptor.listen(asio::socket_base::max_listen_connections, failure);
    if (failure) throw std::runtime_error("fake game: cannot listen: " + failure.message());
}

// One accepted client. Its pending read holds a shared pointer to it, so the buffer outlives the
// read even after another connection has become the current one.
struct Connection {
    explicit Connection(tcp::socket s, std::size_t i) : socket(std::move(s)), index(i) {}
    tcp::socket socket;
    // Its place in State::received, which keeps the bytes after the connection is gone.
    std::size_t index;
    // Gathers the WebSocket handshake, which may arrive in several reads; a TCP connection leaves
    // it empty.
    std::string request;
    bool answered = false;
    bool clientClosed = false;
    std::array<char, 4096> buffer{};
};

// One serve under way. The handlers of its writes and pauses share ownership, because async_write
// needs the bytes of wire to stay in place until it ends.
struct Writing {
    explicit Writing(asio::io_context& io) : pause(io) {}
    std::shared_ptr<Connection> connection;
    std::string wire;
    // The sizes add up to the length of wire, one for each write.
    std::vector<std::size_t> writeSizes;
    std::chrono::milliseconds pauseBetween{0};
    // Offsets into wire just past each message, frame headers included. lastByteTimes[i] belongs
    // to messageEnds[i].
    std::vector<std::size_t> messageEnds;
    std::vector<Clock::time_point> lastByteTimes;
    std::size_t offset = 0;
    std::size_t writes = 0;
    asio::steady_timer pause;
};

}  // namespace

Delivery Delivery::eachMessage(std::chrono::milliseconds pause) {
    Delivery d;
    d.pause = pause;
    return d;
}

Delivery Delivery::allAtOnce() {
    Delivery d;
    d.cut = Cut::AllAtOnce;
    return d;
}

// The sizes are used in turn and then from the start again: {1, 3} over 6 bytes gives writes of 1,
// 3, 1 and 1.
Delivery Delivery::inSizes(std::vector<std::size_t> sizes, std::chrono::milliseconds pause) {
    Delivery d;
    d.cut = Cut::Sizes;
    d.sizes = std::move(sizes);
    d.pause = pause;
    return d;
}

// The generator is seeded anew for each serve, so with the same standard library the same seed
// cuts the same messages in the same places.
Delivery Delivery::randomSizes(std::uint32_t seed, std::size_t largest,
                               std::chrono::milliseconds pause) {
    Delivery d;
    d.cut = Cut::Random;
    d.seed = seed;
    d.largest = largest;
    d.pause = pause;
    return d;
}

// Data is a string that itself holds JSON, so its quotes are escaped: {"a":1} goes out as
// "{\"a\":1}".
std::string gameEnvelope(std::string_view event, std::string_view dataJson) {
    return "{\"Event\":" + jsonString(event) + ",\"Data\":" + jsonString(dataJson) + "}";
}

// Here Data goes in as it is, so dataJson must be a whole JSON value or the envelope is not valid
// JSON.
std::string gameEnvelopeWithObject(std::string_view event, std::string_view dataJson) {
    return "{\"Event\":" + jsonString(event) + ",\"Data\":" + std::string(dataJson) + "}";
}

struct FakeGame::State {
    explicit State(GameTransport t) : transport(t) {}

    const GameTransport transport;
    asio::io_context io;
    // Keeps run() from returning when nothing is pending, as after goAway(); work posted later
    // would otherwise find no thread to run it.
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    tcp::acceptor acceptor{io};
    std::uint16_t port = 0;
    // The game thread's own.
    std::shared_ptr<Connection> current;
    // Weak, so that this list does not prolong a connection's life; shutDown() closes the ones
    // still alive.
    std::vector<std::weak_ptr<Connection>> all;
    std::shared_ptr<Writing> writing;
    // A serve asked for while the game had no connection to serve on.
    struct Serve {
        std::vector<std::string> messages;
        Delivery delivery;
    };
    std::optional<Serve> waitingServe;
    bool holding = false;
    // Shared with the test's thread.
    mutable std::mutex mutex;
    std::condition_variable changed;
    // Counts connections ready to be served, so over WebSocket one whose handshake is unanswered
    // is missing here though it has its entry in received.
    int connections = 0;
    std::vector<std::string> received;
    bool currentClientClosed = false;
    // Empty until the serve asked for has ended, then whether all of it was written.
    std::optional<bool> served;
    std::vector<Clock::time_point> lastByteTimes;
    std::thread thread;

    // Runs f on the game's thread and waits for it.
    template <class F>
    void onGameThread(F f) {
        // The caller waits until f has run, so f may use the caller's variables by reference. It
        // must not be called from one of the thread's own handlers: that would wait for itself.
        std::promise<void> done;
        asio::post(io, [&] {
            f();
            done.set_value();
        });
        if (done.get_future().wait_for(5s) != std::future_status::ready) {
            throw std::runtime_error("fake game: its thread does not answer");
        }
    }

    template <class Predicate>
    bool waitUntil(std::chrono::milliseconds limit, Predicate predicate) {
        // The predicate runs with the mutex held, so it reads the shared fields directly and must
        // not lock the mutex again.
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, predicate);
    }

    void listen() {
        openListener(acceptor, port);
        // A port chosen by the system is kept, so a later listen() opens the same one and the
        // address stays as it was.
        port = acceptor.local_endpoint().port();
        acceptNext();
    }

    void acceptNext() {
#ifdef _WIN32
        acceptor.async_accept([this](error_code error, tcp::socket socket) {
            if (error) return;
            keepFromChildren(socket.native_handle());
            accepted(std::move(socket));
            acceptNext();
        });
#else
        // Waits until a client is there and takes it with accept4, which marks the new descriptor
        // close-on-exec as it makes it. Closing the acceptor ends this chain of waits with an
        // error, and listen() starts a new one.
        acceptor.async_wait(tcp::acceptor::wait_read, [this](error_code error) {
            if (error) return;
            int handle = ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
            if (handle >= 0) {
                tcp::socket socket(io);
                error_code failure;
                socket.assign(tcp::v4(), handle, failure);
                if (!failure) accepted(std::move(socket));
            }
            acceptNext();
        });
#endif
    }

    void accepted(tcp::socket socket) {
        // One client at a time: a new one takes the place of the one before, whose socket is
        // closed and whose unfinished serve fails.
        closeCurrent();
        error_code ignored;
        // Without this the system may hold back small writes and join them, and the cuts of a
        // Delivery would be lost on the way.
        socket.set_option(tcp::no_delay(true), ignored);
        std::size_t index;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The size before the append is the new entry's index: the second connection gets 1.
            index = received.size();
            received.emplace_back();
            currentClientClosed = false;
        }
        current = std::make_shared<Connection>(std::move(socket), index);
        all.push_back(current);
        readFrom(current);
        // A TCP client can be served at once; a WebSocket client must have its handshake answered
        // first.
        if (transport == GameTransport::Tcp) connectionReady();
    }

    void connectionReady() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++connections;
            changed.notify_all();
        }
        if (!waitingServe) return;
        // Taken out of its slot before it starts, so the next connection does not get the same
        // serve again.
        Serve serve = std::move(*waitingServe);
        waitingServe.reset();
        beginServing(serve.messages, serve.delivery);
    }

    void readFrom(const std::shared_ptr<Connection>& connection) {
        connection->socket.async_read_some(
            asio::buffer(connection->buffer),
            [this, connection](error_code error, std::size_t size) {
                if (error) {
                    // An aborted read comes from this side closing the socket, so it does not
                    // count as the client's close.
                    if (error != asio::error::operation_aborted) clientClosed(*connection);
                    return;
                }
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    // The raw bytes as they came: over WebSocket that is the handshake request and
                    // then masked frames, not message texts.
                    received[connection->index].append(connection->buffer.data(), size);
                }
                if (transport == GameTransport::WebSocket && !connection->answered) {
                    connection->request.append(connection->buffer.data(), size);
                    answerHandshake(*connection);
                }
                readFrom(connection);
            });
    }

    void clientClosed(Connection& connection) {
        connection.clientClosed = true;
        error_code ignored;
        connection.socket.close(ignored);
        // The end of a connection that has already been replaced must not be reported as the end
        // of the current one.
        if (current.get() != &connection) return;
        std::lock_guard<std::mutex> lock(mutex);
        currentClientClosed = true;
        changed.notify_all();
    }

    void answerHandshake(Connection& connection) {
        std::size_t end = connection.request.find("\r\n\r\n");
        // This is looked at when bytes arrive, so a request that came whole while handshakes were
        // held is not answered by the release alone.
        if (holding || end == std::string::npos) return;
        // Beast answers a request it is handed whole without reading more,
        // and writes nothing else.
        websocket::stream<tcp::socket&> handshake(connection.socket);
        error_code failure;
        handshake.accept(asio::buffer(connection.request.data(), end + 4), failure);
        if (failure) return;
        connection.answered = true;
        connectionReady();
    }

    void closeCurrent() {
        // A serve in its pause has no write for the closed socket to break, so the timer is
        // cancelled, and its handler reports the serve as failed.
        if (writing) writing->pause.cancel();
        if (!current) return;
        error_code ignored;
        current->socket.close(ignored);
        current.reset();
    }

    // A client's connect ends as soon as the system has made the connection,
    // which may be before this thread has taken it: a test that saw its
    // client connect and asked for a serve would otherwise find no
    // connection here, and wait for bytes that never come.
    void startServing(const std::vector<std::string>& messages, const Delivery& delivery) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Cleared before the serve starts, or waitServed() could return the result of the one
            // before.
            served.reset();
        }
        // There is one waiting place, and a new serve drops whatever was waiting in it.
        waitingServe.reset();
        if (!current || (transport == GameTransport::WebSocket && !current->answered)) {
            waitingServe = Serve{messages, delivery};
            return;
        }
        beginServing(messages, delivery);
    }

    void beginServing(const std::vector<std::string>& messages, const Delivery& delivery) {
        writing = std::make_shared<Writing>(io);
        Writing& w = *writing;
        w.connection = current;
        w.pauseBetween = delivery.pause;
        for (const std::string& message : messages) {
            if (transport == GameTransport::Tcp) {
                w.wire += message;
            } else {
                // A framePayload of 0 sends a message as one frame. With 4, a message of 10 bytes
                // goes as frames of 4, 4 and 2: the first has the text opcode, the others the
                // continuation opcode 0, and the last is marked final.
                std::size_t piece = delivery.framePayload ? delivery.framePayload : message.size();
                std::size_t at = 0;
                // The body runs at least once, so an empty message still goes out as one empty
                // final frame.
                do {
                    std::size_t size = std::min(piece, message.size() - at);
                    appendFrame(w.wire, at == 0 ? 0x1 : 0x0, at + size == message.size(),
                                std::string_view(message).substr(at, size));
                    at += size;
                } while (at < message.size());
            }
            w.messageEnds.push_back(w.wire.size());
        }
        // The cuts are worked out from the complete wire and its message ends, so this comes after
        // the loop.
        cutWrites(w, delivery);
        writeNext(writing);
    }

    void cutWrites(Writing& w, const Delivery& delivery) {
        std::mt19937 random(delivery.seed);
        std::uniform_int_distribution<std::size_t> size(1,
                                                        std::max<std::size_t>(1, delivery.largest));
        std::size_t previousEnd = 0;
        std::size_t at = 0;
        for (std::size_t n = 0; at < w.wire.size(); ++n) {
            std::size_t next = 0;
            switch (delivery.cut) {
                case Delivery::Cut::EachMessage:
                    // The distance from the last message's end: ends at 5 and 12 give writes of 5
                    // and 7.
                    next = w.messageEnds[n] - previousEnd;
                    break;
                case Delivery::Cut::AllAtOnce:
                    next = w.wire.size();
                    break;
                case Delivery::Cut::Sizes:
                    next = delivery.sizes.empty() ? w.wire.size()
                                                  : delivery.sizes[n % delivery.sizes.size()];
                    break;
                case Delivery::Cut::Random:
                    next = size(random);
                    break;
            }
            // At least one byte, so that a size of 0 cannot keep the loop from ending, and at most
            // what is left. This also trims the last of the given or random sizes.
            next = std::min(std::max<std::size_t>(next, 1), w.wire.size() - at);
            if (delivery.cut == Delivery::Cut::EachMessage) previousEnd = w.messageEnds[n];
            w.writeSizes.push_back(next);
            at += next;
        }
    }

    void writeNext(const std::shared_ptr<Writing>& w) {
        // Also true at once for an empty wire, so serving no messages succeeds without a write.
        if (w->offset == w->wire.size()) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Stored before the serve is reported as done, so a test that has seen
                // waitServed() return true reads this serve's times.
                lastByteTimes = w->lastByteTimes;
            }
            finishServing(true);
            return;
        }
        std::size_t size = w->writeSizes[w->writes++];
        asio::async_write(w->connection->socket, asio::buffer(w->wire.data() + w->offset, size),
                          [this, w](error_code error, std::size_t written) {
                              if (error) {
                                  finishServing(false);
                                  return;
                              }
                              w->offset += written;
                              Clock::time_point now = Clock::now();
                              // One write can complete several messages, which then share a time:
                              // with ends at 5 and 12, a single write of 12 bytes stamps both. A
                              // write that ends inside a message stamps nothing for it.
                              while (w->lastByteTimes.size() < w->messageEnds.size() &&
                                     w->messageEnds[w->lastByteTimes.size()] <= w->offset) {
                                  w->lastByteTimes.push_back(now);
                              }
                              // No pause follows the last write, so a serve ends with its last
                              // byte.
                              if (w->pauseBetween.count() == 0 || w->offset == w->wire.size()) {
                                  writeNext(w);
                                  return;
                              }
                              w->pause.expires_after(w->pauseBetween);
                              w->pause.async_wait([this, w](error_code waited) {
                                  // An error here means the pause was cancelled, as closeCurrent()
                                  // does, and the rest is not sent.
                                  if (waited) {
                                      finishServing(false);
                                  } else {
                                      writeNext(w);
                                  }
                              });
                          });
    }

    void finishServing(bool ok) {
        std::lock_guard<std::mutex> lock(mutex);
        served = ok;
        changed.notify_all();
    }

    // With the sockets closed the pending operations end with errors and start no new ones, so
    // run() can return once the work guard is gone.
    void shutDown() {
        error_code ignored;
        acceptor.close(ignored);
        closeCurrent();
        for (const auto& weak : all) {
            if (auto connection = weak.lock()) connection->socket.close(ignored);
        }
        writing.reset();
    }
};

FakeGame::FakeGame(GameTransport transport, std::uint16_t port)
    : state_(std::make_unique<State>(transport)) {
    state_->port = port;
    // Listening starts before the thread does, so port() and address() are valid as soon as the
    // constructor returns.
    state_->listen();
    state_->thread = std::thread([this] { state_->io.run(); });
}

FakeGame::~FakeGame() {
    try {
        state_->onGameThread([this] { state_->shutDown(); });
    } catch (...) {
        // If the shutdown did not go through, the context is stopped instead, so that run()
        // returns without waiting for pending handlers.
        state_->io.stop();
    }
    state_->work.reset();
    // The handlers use the State, so the thread must be over before state_ is destroyed.
    state_->thread.join();
}

std::uint16_t FakeGame::port() const {
    return state_->port;
}

std::string FakeGame::address() const {
    return (state_->transport == GameTransport::Tcp ? "tcp://127.0.0.1:" : "ws://127.0.0.1:") +
           std::to_string(state_->port);
}

bool FakeGame::waitForConnections(int count, std::chrono::milliseconds limit) {
    // The count is a running total that drops do not lower: to wait for a client's return after
    // its first connection, ask for 2.
    return state_->waitUntil(limit, [&] { return state_->connections >= count; });
}

int FakeGame::connections() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->connections;
}

void FakeGame::holdHandshakes(bool hold) {
    state_->onGameThread([&] { state_->holding = hold; });
}

bool FakeGame::serve(const std::vector<std::string>& messages, const Delivery& delivery,
                     std::chrono::milliseconds limit) {
    startServing(messages, delivery);
    return waitServed(limit);
}

void FakeGame::startServing(const std::vector<std::string>& messages, const Delivery& delivery) {
    state_->onGameThread([&] { state_->startServing(messages, delivery); });
}

bool FakeGame::waitServed(std::chrono::milliseconds limit) {
    bool ended = state_->waitUntil(limit, [&] { return state_->served.has_value(); });
    std::lock_guard<std::mutex> lock(state_->mutex);
    // When the limit passed first, served may still be empty; the test of ended keeps it from
    // being read. False therefore means either a failed serve or one that is not over.
    return ended && *state_->served;
}

std::vector<Clock::time_point> FakeGame::lastByteTimes() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // A serve that fails leaves these as they were, so they belong to the last one that was
    // written in full.
    return state_->lastByteTimes;
}

void FakeGame::dropConnection() {
    // The listener stays open, so the client can connect again at once.
    state_->onGameThread([&] { state_->closeCurrent(); });
}

void FakeGame::goAway() {
    state_->onGameThread([&] {
        error_code ignored;
        // With the listener closed too, new connects are refused until comeBack().
        state_->acceptor.close(ignored);
        state_->closeCurrent();
    });
}

void FakeGame::comeBack() {
    // Needs a goAway() before it, since the listener cannot be opened while it is still open. The
    // client finds the game at the same address.
    state_->onGameThread([&] { state_->listen(); });
}

bool FakeGame::waitForClientClose(std::chrono::milliseconds limit) {
    // The flag belongs to the current connection and is cleared when a new one is accepted. A
    // close from this side does not set it.
    return state_->waitUntil(limit, [&] { return state_->currentClientClosed; });
}

std::vector<std::string> FakeGame::received() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->received;
}

// Nothing here ever accepts: the fillers are kept open because each of them holds a place in the
// listener's queue.
struct StalledPort::State {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::vector<std::unique_ptr<tcp::socket>> fillers;
};

StalledPort::StalledPort() : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.acceptor.open(tcp::v4());
    s.acceptor.bind({asio::ip::address_v4::loopback(), 0});
    // The shortest queue that can be asked for. The system may still let a few connections in,
    // which is why the loop tries up to eight.
    s.acceptor.listen(0);
    tcp::endpoint endpoint = s.acceptor.local_endpoint();
    // Connections that fill the queue; the first one that is left waiting
    // shows that the next will wait too.
    for (int i = 0; i < 8 && !stalled_; ++i) {
        auto filler = std::make_unique<tcp::socket>(s.io);
        // Shared with the handler: a connect left waiting ends later, when
        // the context runs again, after this pass of the loop is over.
        auto made = std::make_shared<bool>(false);
        filler->async_connect(endpoint, [made](error_code error) { *made = !error; });
        // A context that ran out of work stays stopped until it is restarted, and the next run
        // would return at once.
        s.io.restart();
        // A loopback connect is done well within this time if the queue has room; one still open
        // after it counts as waiting.
        s.io.run_for(300ms);
        if (!*made) stalled_ = true;
        s.fillers.push_back(std::move(filler));
    }
    // The one left waiting goes; the others stay, and keep the queue full.
    if (stalled_) {
        error_code ignored;
        s.fillers.back()->close(ignored);
        // Closing ends the pending connect with an error, and this run lets its handler finish
        // before the constructor returns.
        s.io.restart();
        s.io.run();
    }
}

StalledPort::~StalledPort() = default;

std::uint16_t StalledPort::port() const {
    return state_->acceptor.local_endpoint().port();
}

std::string connectedLine(const FakeGame& game) {
    return "stats api: connected to " + game.address();
}
std::string waitingLine(const FakeGame& game) {
    return "stats api: waiting for the game at " + game.address() +
           " (is its Stats API switched on? see README)";
}
std::string lostLine(const FakeGame& game) {
    return "stats api: connection to " + game.address() + " lost";
}

}  // namespace bwktest
