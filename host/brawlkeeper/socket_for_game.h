// A socket for the connection to the game, opened so that a program started
// from here does not inherit it.
#pragma once

#include <boost/asio/ip/tcp.hpp>

namespace stats_api_link {

void openKeptFromChildren(boost::asio::ip::tcp::socket& socket,
                          const boost::asio::ip::tcp& protocol, boost::system::error_code& failure);

}  // namespace stats_api_link
