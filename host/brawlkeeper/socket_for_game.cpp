// A child program holding a copy of the connection would keep it open after
// this program has let it go, so the game would never see it end. Linux makes
// the socket so as it makes it (SOCK_CLOEXEC); Windows marks it right after,
// and passes handles only to programs started to inherit them.
#include "socket_for_game.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace stats_api_link {

void openKeptFromChildren(boost::asio::ip::tcp::socket& socket,
                          const boost::asio::ip::tcp& protocol,
                          boost::system::error_code& failure) {
#ifdef _WIN32
    socket.open(protocol, failure);
    if (failure) return;
    SOCKET handle = socket.native_handle();
    SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
#else
    int handle = ::socket(protocol.family(), SOCK_STREAM | SOCK_CLOEXEC, protocol.protocol());
    if (handle < 0) {
        failure = boost::system::error_code(errno, boost::system::system_category());
        return;
    }
    socket.assign(protocol, handle, failure);
    if (failure) ::close(handle);
#endif
}

}  // namespace stats_api_link
