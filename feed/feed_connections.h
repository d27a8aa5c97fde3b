// The feed's connections, on the feed's thread: each one reads HTTP requests
// and answers them, until a handshake makes it a feed client, which is sent
// every newer state.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include "feed/feed_server_state.h"

namespace brawlkeeper::feed {

// Serves a connection just accepted, counted against the server's limit.
void serveConnection(FeedServer::Impl& server, boost::asio::ip::tcp::socket socket);

// Answers a connection over the limit with 503 and closes it.
void turnAway(boost::asio::ip::tcp::socket socket);

// Sends json to a feed client after whatever it is being sent now.
void sendState(FeedClient& client, Json json);

}  // namespace brawlkeeper::feed
