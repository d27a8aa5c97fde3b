// The feed's connections, on the feed's thread: each one reads HTTP requests
// and answers them, until a handshake makes it a feed client, which is sent
// every newer state.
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

#include "feed/feed_server_state.h"

namespace brawlkeeper::feed {

// Serves a connection just accepted, or answers it 503 and closes it when
// every connection is being served.
void serveConnection(FeedServer::Impl& server, boost::asio::ip::tcp::socket socket);

// Sends json to a feed client after whatever it is being sent now.
void sendState(FeedClient& client, Json json);

// Closes a feed client that cannot be served; its page says "disconnected"
// and comes back.
void closeClient(FeedClient& client);

}  // namespace brawlkeeper::feed
