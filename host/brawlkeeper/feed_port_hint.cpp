/*
 * A stream buffer that forwards console output to another buffer at once while collecting the
 * start of the current line. At each line end the watcher gets that start, and a hint follows if
 * the line says the live page's port cannot be had. Text after the last line end is forwarded but
 * reaches neither.
 */
#include "feed_port_hint.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace brawlkeeper_app {

namespace {

constexpr std::size_t kKeptLength = 128;

}  // namespace

std::string feedPortHint(const std::string& line) {
    constexpr std::string_view kCannotListen = "[Brawlkeeper] feed: cannot listen on 127.0.0.1:";
    if (!line.starts_with(kCannotListen)) return {};
    std::string_view rest = std::string_view(line).substr(kCannotListen.size());
    int port = 0;
    std::from_chars(rest.data(), rest.data() + rest.size(), port);
    // A refused 8950 suggests 8951; 65535, or a port that cannot be read, suggests 8950.
    int other = port > 0 && port < 65535 ? port + 1 : 8950;
    return "brawlkeeper: the live page needs a port of its own: type bwk_feed_port PORT "
           "(bwk_feed_port " +
           std::to_string(other) + ", say)\n";
}

FeedPortHint::int_type FeedPortHint::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize FeedPortHint::xsputn(const char* text, std::streamsize count) {
    std::string_view bytes(text, static_cast<std::size_t>(count));
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        // "ab\ncd" is handled as "ab\n" and then "cd", so a hint lands between two lines even when
        // one write holds both.
        std::string_view part = bytes.substr(0, end == std::string_view::npos ? end : end + 1);
        if (target_->sputn(part.data(), static_cast<std::streamsize>(part.size())) !=
            static_cast<std::streamsize>(part.size())) {
            // Counts only the parts passed on in full before this one.
            return count - static_cast<std::streamsize>(bytes.size());
        }
        // Only a line's start tells anything: a long line is not kept whole.
        line_.append(part.substr(0, kKeptLength - std::min(line_.size(), kKeptLength)));
        bytes.remove_prefix(part.size());
        if (part.ends_with('\n')) lineEnded();
    }
    return count;
}

void FeedPortHint::lineEnded() {
    // Made before line_ is cleared, but written last, after the watcher has run.
    std::string hint = feedPortHint(line_);
    if (watch_) watch_(line_);
    line_.clear();
    if (!hint.empty()) target_->sputn(hint.data(), static_cast<std::streamsize>(hint.size()));
}

}  // namespace brawlkeeper_app
