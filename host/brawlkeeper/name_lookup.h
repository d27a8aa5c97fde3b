// The look-up of the game's host name, on a thread of its own that nothing
// ever waits for. The system's look-up cannot be cancelled, and a name
// server that never answers holds it for seconds (glibc tries twice, five
// seconds each); Asio's resolver would hold the io_context's end, and the
// end of the run, until it returned. An attempt gives up on a look-up after
// its own time limit; the run ends without it.
//
// A test makes every look-up last as long as it likes with the environment
// variable BWK_TEST_LOOKUP_DELAY_MS (milliseconds before the look-up
// starts), so that a name that never resolves needs no name server.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stats_api_link {

class NameLookup {
  public:
    using Found =
        std::function<void(boost::system::error_code, std::vector<boost::asio::ip::tcp::endpoint>)>;

    // Looks up HOST (with the numeric PORT) for every call of lookUp.
    NameLookup(boost::asio::io_context& io, std::string host, std::string port);
    // Abandons the look-up in progress, as abandon() does.
    ~NameLookup();
    NameLookup(const NameLookup&) = delete;
    NameLookup& operator=(const NameLookup&) = delete;

    // FOUND is called on the io's thread with the name's endpoints, unless
    // cancel() or abandon() comes first. At most one look-up runs at a time:
    // one asked for while another still runs is answered by that one, so that
    // a name server that never answers holds one thread, not one an attempt.
    void lookUp(Found found);
    // The look-up in progress calls nothing when it ends.
    void cancel();
    // The same, and nothing is posted to the io any more: call it before the
    // io_context goes. The look-up's thread ends on its own, whenever the
    // system returns.
    void abandon();

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace stats_api_link
