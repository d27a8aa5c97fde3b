#include "send_line.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/json.hpp>
#include <chrono>

namespace brawlkeeper_app {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace json = boost::json;
using tcp = asio::ip::tcp;

// A line that has not begun within 2 seconds is answered 503: a few seconds
// more is ample for any answer that is coming.
constexpr std::chrono::seconds kAnswerTime{5};

// The text of a member of an object; nullptr when there is none.
const json::string* textMember(const json::value& value, std::string_view key) {
    const json::object* object = value.if_object();
    const json::value* member = object != nullptr ? object->if_contains(key) : nullptr;
    return member != nullptr ? member->if_string() : nullptr;
}

// Why an answer other than 200 refused the line: the feed's own words, else its status.
std::string refusal(const http::response<http::string_body>& response) {
    boost::system::error_code error;
    json::value body = json::parse(response.body(), error);
    if (const json::string* why = !error ? textMember(body, "error") : nullptr) {
        return std::string(*why);
    }
    return "the answer was " + std::to_string(response.result_int()) + " " +
           std::string(response.reason());
}

// The said lines of an answer to a line that ran; false when it is not one.
bool printSaid(const std::string& body, std::ostream& out) {
    boost::system::error_code error;
    json::value answer = json::parse(body, error);
    const json::object* object = !error ? answer.if_object() : nullptr;
    const json::value* said = object != nullptr ? object->if_contains("said") : nullptr;
    if (said == nullptr || !said->is_array()) return false;
    for (const json::value& line : said->get_array()) {
        if (!line.is_string()) return false;
    }
    for (const json::value& line : said->get_array()) {
        out << std::string_view(line.get_string()) << "\n";
    }
    return true;
}

// The request and its answer over one connection, under one time limit from
// the connection to the answer's end.
struct Exchange {
    Exchange(std::uint16_t port, http::request<http::string_body> request)
        : request(std::move(request)) {
        stream.expires_after(kAnswerTime);
        stream.async_connect(tcp::endpoint(asio::ip::address_v4::loopback(), port),
                             [this](boost::system::error_code failed) { connected(failed); });
    }
    void connected(boost::system::error_code failed) {
        if (failed) {
            connectError = failed;
            return;
        }
        http::async_write(stream, request, [this](boost::system::error_code failed, std::size_t) {
            if (failed) {
                error = failed;
                return;
            }
            http::async_read(
                stream, buffer, response,
                [this](boost::system::error_code failed, std::size_t) { error = failed; });
        });
    }

    asio::io_context io;
    beast::tcp_stream stream{io};
    http::request<http::string_body> request;
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    boost::system::error_code connectError, error;
};

}  // namespace

int sendLine(std::uint16_t port, const std::string& line, std::ostream& out, std::ostream& err) {
    const std::string address = "127.0.0.1:" + std::to_string(port);
    http::request<http::string_body> request{http::verb::post, "/command", 11};
    request.set(http::field::host, address);
    request.set(http::field::content_type, "text/plain; charset=utf-8");
    request.keep_alive(false);
    request.body() = line;
    request.prepare_payload();

    Exchange exchange(port, std::move(request));
    exchange.io.run();
    const http::response<http::string_body>& response = exchange.response;
    if (exchange.connectError) {
        err << "brawlkeeper: nothing answers on " << address
            << " (is brawlkeeper running, with bwk_feed_port " << port << "?)\n";
        return kNothingAnswersStatus;
    }
    if (exchange.error) {
        std::string reason =
            exchange.error == beast::error::timeout
                ? "no answer within " + std::to_string(kAnswerTime.count()) + " seconds"
                : exchange.error.message();
        err << "brawlkeeper: " << address << " did not answer: " << reason << "\n";
        return kSendRefusedStatus;
    }
    if (response.result() != http::status::ok) {
        err << "brawlkeeper: " << refusal(response) << "\n";
        return kSendRefusedStatus;
    }
    if (!printSaid(response.body(), out)) {
        err << "brawlkeeper: what answers on " << address << " is not brawlkeeper's live page\n";
        return kSendRefusedStatus;
    }
    out.flush();
    return 0;
}

}  // namespace brawlkeeper_app
