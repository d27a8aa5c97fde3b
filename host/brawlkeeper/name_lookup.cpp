// [x] a look-up on a thread nothing joins, its answer posted to the io
// [x] one look-up at a time, cancelled or abandoned without a wait
#include "name_lookup.h"

#include <boost/asio/post.hpp>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>

namespace stats_api_link {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// What a test asks every look-up to wait first; none when unset.
std::chrono::milliseconds testDelay() {
    const char* text = std::getenv("BWK_TEST_LOOKUP_DELAY_MS");
    if (text == nullptr) return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(std::strtol(text, nullptr, 10));
}

}  // namespace

// Shared with the look-up's thread, which may outlive the lookup and the io.
struct NameLookup::State {
    State(asio::io_context& io, std::string host, std::string port)
        : io(&io), host(std::move(host)), port(std::move(port)) {}

    std::mutex mutex;
    asio::io_context* io;  // null once abandoned
    const std::string host;
    const std::string port;
    bool running = false;
    Found waiting;  // called with the running look-up's answer, if any
};

NameLookup::NameLookup(asio::io_context& io, std::string host, std::string port)
    : state_(std::make_shared<State>(io, std::move(host), std::move(port))) {}

NameLookup::~NameLookup() {
    abandon();
}

void NameLookup::lookUp(Found found) {
    std::lock_guard hold(state_->mutex);
    found.swap(state_->waiting);
    if (state_->running || state_->io == nullptr) return;
    state_->running = true;
    std::thread([state = state_] {
        if (auto delay = testDelay(); delay.count() > 0) std::this_thread::sleep_for(delay);
        // A context of the thread's own: a synchronous look-up needs one, and
        // nothing of the run's is touched here.
        asio::io_context own;
        tcp::resolver resolver(own);
        boost::system::error_code error;
        std::vector<tcp::endpoint> endpoints;
        for (const auto& entry :
             resolver.resolve(state->host, state->port, tcp::resolver::numeric_service, error)) {
            endpoints.push_back(entry.endpoint());
        }
        std::lock_guard hold(state->mutex);
        state->running = false;
        if (state->io == nullptr || !state->waiting) return;
        asio::post(*state->io, [found = std::move(state->waiting), error,
                                endpoints = std::move(endpoints)]() mutable {
            found(error, std::move(endpoints));
        });
        state->waiting = nullptr;
    }).detach();
}

// The dropped call is destroyed after the lock is let go: what it holds may
// own this lookup.
void NameLookup::cancel() {
    Found dropped;
    std::lock_guard hold(state_->mutex);
    dropped.swap(state_->waiting);
}

void NameLookup::abandon() {
    Found dropped;
    std::lock_guard hold(state_->mutex);
    dropped.swap(state_->waiting);
    state_->io = nullptr;
}

}  // namespace stats_api_link
