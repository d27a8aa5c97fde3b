// [x] the served port read from the plugin's line, the page opened once
#include "control_page_opening.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "browser.h"

namespace brawlkeeper_app {

namespace {

constexpr std::size_t kKeptLength = 128;
constexpr std::string_view kServed = "[Brawlkeeper] feed: http://127.0.0.1:";
constexpr std::string_view kNotServed = "[Brawlkeeper] feed: cannot listen on ";

}  // namespace

ServedPageWatch::int_type ServedPageWatch::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize ServedPageWatch::xsputn(const char* text, std::streamsize count) {
    std::streamsize written = target_->sputn(text, count);
    std::string_view bytes(text, static_cast<std::size_t>(std::max<std::streamsize>(written, 0)));
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view part = bytes.substr(0, end);
        // Only a line's start tells anything: a long line is not kept whole.
        line_.append(part.substr(0, kKeptLength - std::min(line_.size(), kKeptLength)));
        if (end == std::string_view::npos) break;
        lineEnded();
        bytes.remove_prefix(end + 1);
    }
    return written;
}

void ServedPageWatch::lineEnded() {
    std::string_view line = line_;
    if (line.starts_with(kServed)) {
        std::string_view rest = line.substr(kServed.size());
        unsigned port = 0;
        auto [next, error] = std::from_chars(rest.data(), rest.data() + rest.size(), port);
        if (error == std::errc() && port > 0 && port <= 65535 && next != rest.data() &&
            std::string_view(next, rest.data() + rest.size() - next) == "/") {
            servedPort_ = static_cast<std::uint16_t>(port);
        }
    } else if (line.starts_with(kNotServed)) {
        servedPort_.reset();
    }
    line_.clear();
}

std::string controlPageAddress(std::uint16_t port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/control";
}

void openControlPage(std::optional<std::uint16_t> servedPort, std::ostream& out) {
    if (!servedPort) {
        out << "brawlkeeper: no browser opened: the live page is not served\n";
    } else if (auto problem = openInBrowser(controlPageAddress(*servedPort))) {
        out << "brawlkeeper: cannot open a browser (" << *problem << "): open "
            << controlPageAddress(*servedPort) << " in yours\n";
    } else {
        out << "brawlkeeper: opened the control page, " << controlPageAddress(*servedPort)
            << ", in your browser\n";
    }
    out.flush();
}

}  // namespace brawlkeeper_app
