// The console as brawlkeeper shows it: what the plugin and the host say, as
// they say it, and after the plugin's word that the live page's port cannot
// be had, what to type to choose another one. The plugin says the same in
// the modding host; beside the game the live page is the only overlay, so
// the way out is spelled out.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace brawlkeeper_app {

class FeedPortHint : public std::streambuf {
  public:
    // Passes everything on to out's buffer.
    explicit FeedPortHint(std::ostream& out) : target_(out.rdbuf()) {}

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override { return target_->pubsync(); }

  private:
    void lineEnded();

    std::streambuf* target_;
    std::string line_;
};

// The text added after a line: nothing for most, the hint after
// "[Brawlkeeper] feed: cannot listen on 127.0.0.1:PORT: ...".
std::string feedPortHint(const std::string& line);

}  // namespace brawlkeeper_app
