// The connection's life: attempts bounded in time and a second apart, the
// reading of bytes or messages, and the console's line for each change.
// Every handler carries the generation it was started in; a stop, a failed
// attempt or a lost connection starts a new one, so that what an old socket
// or timer still delivers is dropped.
#include "stats_api_link.h"

#include <algorithm>
#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <optional>
#include <string>
#include <vector>

#include "name_lookup.h"
#include "socket_for_game.h"

namespace stats_api_link {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
using Clock = std::chrono::steady_clock;

class StatsApiLink::Impl : public std::enable_shared_from_this<Impl> {
  public:
    Impl(asio::io_context& io, StatsApiAddress address, StatsApiListener& listener)
        : address_(std::move(address)),
          text_(address_.text()),
          listener_(&listener),
          attemptDeadline_(io),
          retryTimer_(io),
          failingLook_(io),
          lookup_(io, address_.host, std::to_string(address_.port)),
          socket_(io) {}

    void start() {
        if (started_ || stopped_) return;
        started_ = true;
        attempt();
    }

    void stop() {
        if (stopped_) return;
        stopped_ = true;
        listener_ = nullptr;
        ++generation_;
        attemptDeadline_.cancel();
        retryTimer_.cancel();
        failingLook_.cancel();
        closeAll();
        lookup_.abandon();
    }

    const StatsApiAddress& address() const { return address_; }

  private:
    bool current(std::uint64_t generation) const { return !stopped_ && generation == generation_; }

    void statusLine(const std::string& line) {
        if (listener_) listener_->onStatusLine(line);
    }

    void attempt() {
        std::uint64_t generation = ++generation_;
        lastAttemptStart_ = Clock::now();
        attemptDeadline_.expires_after(kAttemptLimit);
        attemptDeadline_.async_wait([self = shared_from_this(), generation](error_code error) {
            if (!error && self->current(generation)) self->attemptFailed();
        });
        error_code notAnAddress;
        asio::ip::address literal = asio::ip::make_address(address_.host, notAnAddress);
        if (!notAnAddress) {
            connectTo({tcp::endpoint(literal, address_.port)}, 0, generation);
            return;
        }
        lookup_.lookUp([self = shared_from_this(), generation](
                           error_code error, std::vector<tcp::endpoint> endpoints) {
            if (!self->current(generation)) return;
            if (error) {
                self->attemptFailed();
                return;
            }
            self->connectTo(std::move(endpoints), 0, generation);
        });
    }

    // Tries the endpoints a name has, in the order the system gives them.
    void connectTo(std::vector<tcp::endpoint> endpoints, std::size_t next,
                   std::uint64_t generation) {
        if (next == endpoints.size()) {
            attemptFailed();
            return;
        }
        error_code ignored;
        socket_.close(ignored);
        tcp::endpoint endpoint = endpoints[next];
        error_code failure;
        openKeptFromChildren(socket_, endpoint.protocol(), failure);
        if (failure) {
            connectTo(std::move(endpoints), next + 1, generation);
            return;
        }
        socket_.async_connect(
            endpoint, [self = shared_from_this(), generation, endpoints = std::move(endpoints),
                       next](error_code error) mutable {
                if (!self->current(generation)) return;
                if (error) {
                    self->connectTo(std::move(endpoints), next + 1, generation);
                } else if (self->address_.transport == StatsApiTransport::Tcp) {
                    self->established();
                } else {
                    self->handshake(generation);
                }
            });
    }

    void handshake(std::uint64_t generation) {
        websocket_.emplace(std::move(socket_));
        // Set in full rather than trusting a default: no idle pings of ours,
        // and a handshake bounded as the attempt is.
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = kAttemptLimit;
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        websocket_->set_option(timeouts);
        websocket_->set_option(
            websocket::stream_base::decorator([](websocket::request_type& request) {
                request.set(beast::http::field::user_agent, "Brawlkeeper");
            }));
        // The limit is kMessageLimit, kept below; Beast's own would end the
        // connection at a message over it.
        websocket_->read_message_max(0);
        websocket_->async_handshake(address_.hostAndPort(), "/",
                                    [self = shared_from_this(), generation](error_code error) {
                                        if (!self->current(generation)) return;
                                        if (error) {
                                            self->attemptFailed();
                                        } else {
                                            self->established();
                                        }
                                    });
    }

    void established() {
        std::uint64_t generation = ++generation_;
        attemptDeadline_.cancel();
        waitingShown_ = false;
        statusLine("stats api: connected to " + text_);
        if (!current(generation)) return;
        listener_->onConnected();
        if (!current(generation)) return;
        if (websocket_) {
            readMessage(generation);
            lookForFailing(generation);
        } else {
            readBytes(generation);
        }
    }

    void readBytes(std::uint64_t generation) {
        socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this(), generation](
                                                          error_code error, std::size_t size) {
            if (!self->current(generation)) return;
            if (error) {
                self->lose();
                return;
            }
            self->listener_->onBytes(std::string_view(self->chunk_.data(), size));
            if (self->current(generation)) self->readBytes(generation);
        });
    }

    // A message comes in pieces, so that one over the limit is dropped as
    // it arrives and the connection goes on.
    void readMessage(std::uint64_t generation) {
        websocket_->async_read_some(asio::buffer(chunk_), [self = shared_from_this(), generation](
                                                              error_code error, std::size_t size) {
            if (!self->current(generation)) return;
            if (error) {
                self->lose();
                return;
            }
            self->takeMessagePiece(size);
            if (self->current(generation)) self->readMessage(generation);
        });
    }

    // Beast fails a connection whose game breaks the protocol (a text
    // message that is not UTF-8, a frame no server may send) by closing it
    // from its read, and then waits, with no time limit, for the game to
    // close its end, reading nothing more for us: a game that keeps its end
    // open would leave the board deaf for the rest of the night. Once the
    // stream is no longer open, a second is all it gets.
    void lookForFailing(std::uint64_t generation) {
        failingLook_.expires_after(kAttemptLimit);
        failingLook_.async_wait([self = shared_from_this(), generation](error_code error) {
            if (error || !self->current(generation) || !self->websocket_) return;
            if (self->websocket_->is_open()) {
                self->lookForFailing(generation);
                return;
            }
            // No close from the game: it broke the protocol.
            if (self->websocket_->reason().code == websocket::close_code::none) {
                self->listener_->onMalformedMessage("a message the WebSocket protocol refuses");
                if (!self->current(generation)) return;
            }
            self->lose();
        });
    }

    void takeMessagePiece(std::size_t size) {
        if (!skippingMessage_) {
            if (message_.size() + size > kMessageLimit) {
                skippingMessage_ = true;
                std::string().swap(message_);
            } else {
                message_.append(chunk_.data(), size);
            }
        }
        if (!websocket_->is_message_done()) return;
        if (skippingMessage_) {
            skippingMessage_ = false;
            listener_->onMalformedMessage("a message over 1 MiB");
        } else {
            listener_->onMessage(message_);
            message_.clear();
        }
    }

    void attemptFailed() {
        ++generation_;
        attemptDeadline_.cancel();
        closeAll();
        if (!waitingShown_) {
            waitingShown_ = true;
            statusLine("stats api: waiting for the game at " + text_ +
                       " (is its Stats API switched on? see README)");
            if (stopped_) return;
        }
        scheduleAttempt();
    }

    void lose() {
        ++generation_;
        failingLook_.cancel();
        closeAll();
        statusLine("stats api: connection to " + text_ + " lost");
        if (stopped_) return;
        listener_->onLost();
        if (stopped_) return;
        scheduleAttempt();
    }

    // A second after the last attempt started, or at once when that is past:
    // a connection that lasted a while is tried again straight away.
    void scheduleAttempt() {
        retryTimer_.expires_at(std::max(Clock::now(), lastAttemptStart_ + kRetryInterval));
        retryTimer_.async_wait(
            [self = shared_from_this(), generation = generation_](error_code error) {
                if (!error && self->current(generation)) self->attempt();
            });
    }

    // Closes without a word to the game: a close frame of ours could wait on
    // an answer that a stalled game never sends.
    void closeAll() {
        error_code ignored;
        lookup_.cancel();
        socket_.close(ignored);
        if (websocket_) websocket_->next_layer().close(ignored);
        websocket_.reset();
        message_.clear();
        skippingMessage_ = false;
    }

    const StatsApiAddress address_;
    const std::string text_;
    StatsApiListener* listener_;
    asio::steady_timer attemptDeadline_;
    asio::steady_timer retryTimer_;
    asio::steady_timer failingLook_;
    NameLookup lookup_;
    tcp::socket socket_;
    std::optional<websocket::stream<tcp::socket>> websocket_;
    std::array<char, 64 * 1024> chunk_{};
    std::string message_;
    bool skippingMessage_ = false;
    std::uint64_t generation_ = 0;
    bool started_ = false;
    bool stopped_ = false;
    bool waitingShown_ = false;
    Clock::time_point lastAttemptStart_;
};

StatsApiLink::StatsApiLink(asio::io_context& io, StatsApiAddress address,
                           StatsApiListener& listener)
    : impl_(std::make_shared<Impl>(io, std::move(address), listener)) {}

StatsApiLink::~StatsApiLink() {
    impl_->stop();
}

void StatsApiLink::start() {
    impl_->start();
}

void StatsApiLink::stop() {
    impl_->stop();
}

const StatsApiAddress& StatsApiLink::address() const {
    return impl_->address();
}

}  // namespace stats_api_link
