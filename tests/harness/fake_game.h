// A stand-in for the game's Stats API, for tests and benchmarks: it listens
// on a loopback port, over TCP (envelopes back to back) or a WebSocket (one
// envelope a message), serves sessions cut into writes as a test asks, can
// drop its client, go away and come back on the same port, and records
// every byte a client sends it. It runs on a thread of its own; every wait
// has a time limit, so that a test fails instead of hanging.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bwktest {

using namespace std::chrono_literals;

enum class GameTransport { Tcp, WebSocket };

// An envelope as the game writes it: {"Event":"EVENT","Data":"..."}, with
// the Data JSON text escaped inside a string.
std::string gameEnvelope(std::string_view event, std::string_view dataJson);
// The same with Data as an object, as the published documentation shows it.
std::string gameEnvelopeWithObject(std::string_view event, std::string_view dataJson);

// How a session goes onto the wire. Over TCP the wire is the messages back
// to back; over a WebSocket, a frame for each (or several, see
// framePayload). The wire is then cut into writes.
struct Delivery {
    enum class Cut { EachMessage, AllAtOnce, Sizes, Random };
    Cut cut = Cut::EachMessage;
    std::vector<std::size_t> sizes;  // Sizes: the writes' sizes in turn, over and over
    std::uint32_t seed = 0;          // Random: sizes from 1 to largest, drawn from seed
    std::size_t largest = 64;
    std::chrono::milliseconds pause{0};  // between writes
    // WebSocket: at most this many bytes of a message in a frame, the rest
    // in continuation frames (0: one frame a message).
    std::size_t framePayload = 0;

    static Delivery eachMessage(std::chrono::milliseconds pause = 0ms);
    static Delivery allAtOnce();
    static Delivery inSizes(std::vector<std::size_t> sizes, std::chrono::milliseconds pause = 0ms);
    static Delivery randomSizes(std::uint32_t seed, std::size_t largest,
                                std::chrono::milliseconds pause = 0ms);
};

class FakeGame {
  public:
    // Listens at once on 127.0.0.1:port, a free port when 0.
    explicit FakeGame(GameTransport transport, std::uint16_t port = 0);
    ~FakeGame();
    FakeGame(const FakeGame&) = delete;
    FakeGame& operator=(const FakeGame&) = delete;

    std::uint16_t port() const;
    // tcp://127.0.0.1:PORT or ws://127.0.0.1:PORT.
    std::string address() const;

    // Waits until `count` connections have been made since the start (over a
    // WebSocket: their handshakes answered). A new connection replaces the
    // one before, which is closed.
    bool waitForConnections(int count = 1, std::chrono::milliseconds limit = 5s);
    int connections() const;
    // While held, WebSocket handshakes are read but never answered, as a
    // game that hangs would.
    void holdHandshakes(bool hold);

    // Serves the messages on the current connection, or, when the game has
    // none (not yet taken, or its WebSocket handshake not yet answered), on
    // the next one it has; true once the last byte is written, false when the
    // writing fails or limit passes.
    bool serve(const std::vector<std::string>& messages, const Delivery& delivery = {},
               std::chrono::milliseconds limit = 10s);
    // The same without waiting; waitServed() waits for its end.
    void startServing(const std::vector<std::string>& messages, const Delivery& delivery = {});
    bool waitServed(std::chrono::milliseconds limit = 10s);
    // For the last serve finished: when each message's last byte was written.
    std::vector<std::chrono::steady_clock::time_point> lastByteTimes() const;

    // Closes the current connection and goes on listening.
    void dropConnection();
    // Closes the connection and the listener: the port refuses connections.
    void goAway();
    // Listens again on the same port.
    void comeBack();
    // Waits until the client closes the current (or last) connection.
    bool waitForClientClose(std::chrono::milliseconds limit = 5s);

    // Every byte clients sent, one string a connection, in order.
    std::vector<std::string> received() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// A loopback port where a connection is never made nor refused: its listener
// never accepts and its queue is full, so the system lets a new connection
// wait, as for a computer that does not answer. stalled() is false where the
// system would not hold one so.
class StalledPort {
  public:
    StalledPort();
    ~StalledPort();
    std::uint16_t port() const;
    bool stalled() const { return stalled_; }

  private:
    struct State;
    std::unique_ptr<State> state_;
    bool stalled_ = false;
};

// The console's lines about a connection to this game, as brawlkeeper
// writes them.
std::string connectedLine(const FakeGame& game);
std::string waitingLine(const FakeGame& game);
std::string lostLine(const FakeGame& game);

}  // namespace bwktest
