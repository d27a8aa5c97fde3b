// A real headless Chromium for the feed's pages: it shows one address, and a
// test drives the page over the browser's debugging socket (scripts in the
// page, screenshots). Linux only: it runs the system's Chromium.
#pragma once

#include <sys/types.h>

#include <boost/json.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "feed_client.h"
#include "harness.h"

namespace bwktest {

// A member of a JSON object; null when there is none, or no object.
boost::json::value member(const boost::json::value& value, std::string_view key);
// A member's text; "" when it is not text.
std::string memberText(const boost::json::value& value, std::string_view key);

// BWK_CHROMIUM, else chromium on PATH; "" when there is none.
std::string chromiumProgram();

std::string decodeBase64(std::string_view text);

// Headless Chromium showing one address, its window width × height, with its
// debugging port on loopback. Ended when it goes.
class Browser {
  public:
    Browser(const std::string& program, const std::string& address, const fs::path& profile,
            int width = 400, int height = 300);
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // Connects to the page's debugging socket; false after about 30 seconds.
    bool attach();
    // One debugging command; its result, or null when none came.
    boost::json::value command(const std::string& method, boost::json::object params = {});
    // The value of a script in the page; a promise's once it settles.
    boost::json::value evaluate(const std::string& expression);
    // Waits up to 15 seconds for the script to give the value, running
    // between (when given) before every look: the game thread's turn, for a
    // page whose work the test's own thread runs.
    bool waitFor(const std::string& expression, const boost::json::value& expected,
                 const std::function<void()>& between = {});
    // The page as it looks now, as PNG bytes ("" when none came).
    std::string screenshot();

  private:
    std::uint16_t debugPort_;
    pid_t pid_ = -1;
    std::unique_ptr<FeedSocket> page_;
    int lastId_ = 0;
};

}  // namespace bwktest
