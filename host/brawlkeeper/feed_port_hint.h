// The console as brawlkeeper shows it: what the plugin and the host say, as
// they say it, and after the plugin's word that the live page's port cannot
// be had, what to type to choose another one. The plugin says the same in
// the modding host; beside the game the live page is the only overlay, so
// the way out is spelled out. Each line's start is also handed to a watcher
// (the page's port file follows the page's lines).
#pragma once

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>

namespace brawlkeeper_app {

class FeedPortHint : public std::streambuf {
  public:
    // The start of a line (its first 128 bytes), once it has been passed on.
    using LineWatch = std::function<void(const std::string&)>;

    // Passes everything on to out's buffer.
    explicit FeedPortHint(std::ostream& out, LineWatch watch = {})
        : target_(out.rdbuf()), watch_(std::move(watch)) {}

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override { return target_->pubsync(); }

  private:
    void lineEnded();

    std::streambuf* target_;
    LineWatch watch_;
    std::string line_;
};

// The text added after a line: nothing for most, the hint after
// "[Brawlkeeper] feed: cannot listen on 127.0.0.1:PORT: ...".
std::string feedPortHint(const std::string& line);

}  // namespace brawlkeeper_app
