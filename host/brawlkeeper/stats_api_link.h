// The connection to the game's Stats API: connects, hands on what the game
// sends, and connects again whenever the game is not there or goes away,
// for as long as it runs. It writes the game nothing of its own: over TCP
// nothing at all, over a WebSocket only what the protocol needs (the
// handshake, pongs to the game's pings, a close in answer to the game's or
// to a message the protocol refuses), since the game's WebSocket port also takes commands.
//
// Everything runs on the io_context the caller gives, on the thread that
// runs it, and the listener is called there; stop() cancels all of it, so
// that the context runs out of work at once.
#pragma once

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string_view>

#include "stats_api_address.h"

namespace stats_api_link {

// What a connection reports, in this order: status lines and connected,
// then data, then lost, and again from connected for the next connection.
class StatsApiListener {
  public:
    virtual ~StatsApiListener() = default;
    // A line for the console, one for each change: "stats api: connected to
    // ADDRESS", "stats api: waiting for the game at ADDRESS (...)" (once for
    // each run of failed attempts), "stats api: connection to ADDRESS lost".
    // It comes before onConnected or onLost.
    virtual void onStatusLine(std::string_view line) = 0;
    virtual void onConnected() = 0;
    // TCP: bytes as they arrived, envelopes split anywhere across calls.
    virtual void onBytes(std::string_view bytes) = 0;
    // WebSocket: one whole message, as the game sent it.
    virtual void onMessage(std::string_view message) = 0;
    // WebSocket: a message that was skipped: one over kMessageLimit, and the
    // connection goes on; or one the protocol refuses (a text message that is
    // not UTF-8), and the connection is lost.
    virtual void onMalformedMessage(std::string_view reason) = 0;
    virtual void onLost() = 0;
};

// The largest WebSocket message handed on; a larger one is skipped.
inline constexpr std::size_t kMessageLimit = 1024 * 1024;
// An attempt (name look-up, connection, WebSocket handshake) that has not
// succeeded within this has failed; the next one starts a second after the
// last one started.
inline constexpr std::chrono::milliseconds kAttemptLimit{1000};
inline constexpr std::chrono::milliseconds kRetryInterval{1000};

class StatsApiLink {
  public:
    // Idle until start(). The listener must outlive the link or its stop().
    StatsApiLink(boost::asio::io_context& io, StatsApiAddress address, StatsApiListener& listener);
    // Stops, if not already.
    ~StatsApiLink();
    StatsApiLink(const StatsApiLink&) = delete;
    StatsApiLink& operator=(const StatsApiLink&) = delete;

    // Starts the first attempt; from then on it connects for as long as it runs.
    void start();
    // Closes the connection and cancels every wait; the listener hears nothing
    // more, not even onLost. What is left on the context ends at once when the
    // context runs. May be called from the listener's own calls.
    void stop();

    const StatsApiAddress& address() const;

  private:
    class Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace stats_api_link
