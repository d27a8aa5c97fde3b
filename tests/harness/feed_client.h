// A client of the live feed for tests, over real loopback sockets: plain
// HTTP requests, raw bytes, and a WebSocket that reads one message at a
// time (also a browser's debugging socket). Every wait has a time limit, so that a feed that stays
// silent fails a test instead of hanging it.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bwktest {

using namespace std::chrono_literals;

// A port on 127.0.0.1 that nothing listened on a moment ago.
std::uint16_t freePort();

struct HttpReply {
    int status = 0;                              // 0 when no answer came
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// One request on a connection of its own. Host is 127.0.0.1:<port> unless
// the headers give another ("" leaves it out). A POST carries the body.
HttpReply httpRequest(std::uint16_t port, std::string_view method, std::string_view target,
                      const std::map<std::string, std::string>& headers = {},
                      std::string_view body = "");

// Sends bytes on a new connection, then returns all that comes back until
// the server closes it or, once something came, `quiet` passes with nothing more.
std::string rawExchange(std::uint16_t port, std::string_view bytes,
                        std::chrono::milliseconds quiet = 300ms);

// Another program's listener on 127.0.0.1:<port>, for as long as it lives.
class PortHolder {
  public:
    explicit PortHolder(std::uint16_t port);
    ~PortHolder();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The system's text for a port in use, as a listener that cannot have it reports it.
std::string addressInUseText();

// True when a connection to the port is refused (nothing listens there).
bool connectionRefused(std::uint16_t port);

// A connection held open, for the connection limit and the request time.
class RawConnection {
  public:
    explicit RawConnection(std::uint16_t port);
    ~RawConnection();
    void send(std::string_view bytes);
    // The bytes of the first read that ends within wait ("" when none does);
    // closed() says whether the server closed the connection.
    std::string receive(std::chrono::milliseconds wait);
    bool closed() const { return closed_; }

  private:
    struct State;
    std::unique_ptr<State> state_;
    bool closed_ = false;
};

class FeedSocket {
  public:
    // Connects to ws://127.0.0.1:<port><target>; receiveBuffer, when not 0,
    // shrinks the socket's receive buffer, for a client that falls behind;
    // origin, when not empty, is sent as a browser sends its page's.
    explicit FeedSocket(std::uint16_t port, std::string_view target = "/feed",
                        int receiveBuffer = 0, std::string_view origin = "");
    ~FeedSocket();
    bool connected() const { return connected_; }
    // The next text message, or nullopt when none comes within wait or the
    // socket closed (then closed() is true).
    std::optional<std::string> next(std::chrono::milliseconds wait = 5s);
    bool closed() const { return closed_; }
    void send(std::string_view text);

  private:
    struct State;
    std::unique_ptr<State> state_;
    bool connected_ = false;
    bool closed_ = false;
};

}  // namespace bwktest
