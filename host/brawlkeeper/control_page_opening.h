// A first run's way to the control page: brawlkeeper opens it in the user's
// browser once the live page is served, so that a streamer who has never
// read the console finds what to add to the streaming program.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

namespace brawlkeeper_app {

// Passes the console on as it is, and notes from the plugin's lines on which
// port the live page is served, if it is.
class ServedPageWatch : public std::streambuf {
  public:
    explicit ServedPageWatch(std::ostream& out) : target_(out.rdbuf()) {}

    // The port of the last "[Brawlkeeper] feed: http://127.0.0.1:PORT/", none
    // before one or after a "cannot listen".
    std::optional<std::uint16_t> servedPort() const { return servedPort_; }

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override { return target_->pubsync(); }

  private:
    void lineEnded();

    std::streambuf* target_;
    std::string line_;
    std::optional<std::uint16_t> servedPort_;
};

// http://127.0.0.1:PORT/control
std::string controlPageAddress(std::uint16_t port);

// Opens the control page on the port served, saying so on out; says instead
// why it opens none (no page served, no browser to start), and the run goes on.
void openControlPage(std::optional<std::uint16_t> servedPort, std::ostream& out);

}  // namespace brawlkeeper_app
