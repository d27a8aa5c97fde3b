// bwk_bare_reader PORT: reads a fake game's TCP stream on 127.0.0.1:PORT as
// brawlkeeper's link does (Asio's async_read_some into a 64 KB buffer) and
// does nothing with the bytes, until the game closes it. A program of its
// own, as brawlkeeper is, so that what it costs is what only receiving
// costs a program beside the game.
#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <cstdio>
#include <string>

namespace {

namespace asio = boost::asio;

class Reader {
  public:
    Reader(asio::io_context& io, std::uint16_t port) : socket_(io) {
        socket_.connect({asio::ip::address_v4::loopback(), port});
        read();
    }

  private:
    void read() {
        socket_.async_read_some(asio::buffer(buffer_),
                                [this](boost::system::error_code error, std::size_t) {
                                    if (!error) read();
                                });
    }

    asio::ip::tcp::socket socket_;
    std::array<char, 64 * 1024> buffer_{};
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bwk_bare_reader PORT\n", stderr);
        return 2;
    }
    try {
        asio::io_context io;
        Reader reader(io, static_cast<std::uint16_t>(std::stoul(argv[1])));
        io.run();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bwk_bare_reader: %s\n", failure.what());
        return 1;
    }
    return 0;
}
