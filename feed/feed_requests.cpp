#include "feed/feed_requests.h"

#include <algorithm>
#include <boost/beast/core/string.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <cctype>

#include "feed/scoreboard_page.h"

namespace brawlkeeper::feed {

namespace {

using boost::beast::iequals;

// A page elsewhere that rebinds its own name to 127.0.0.1 still sends its own
// name as Host: only the loopback names with this port are ours. A browser
// leaves out the port when it is 80.
bool isOwnHost(std::string_view host, std::uint16_t port) {
    // Appended, not added to the literal: GCC 12 at -O3 sees a false overlap there.
    std::string suffix = ":";
    suffix += std::to_string(port);
    for (std::string_view name : {"127.0.0.1", "localhost"}) {
        if (iequals(host, std::string(name) + suffix)) return true;
        if (port == 80 && iequals(host, name)) return true;
    }
    return false;
}

// A page's origin is its scheme, host and port; a browser leaves out the
// port when it is the scheme's own.
bool isOwnOrigin(std::string_view origin, std::uint16_t port) {
    constexpr std::string_view scheme = "http://";
    return origin.size() > scheme.size() && iequals(origin.substr(0, scheme.size()), scheme) &&
           isOwnHost(origin.substr(scheme.size()), port);
}

// 16 bytes in base64: 22 characters of the alphabet and "==". The
// handshake itself takes any key of up to 24 characters.
bool isWebSocketKey(std::string_view key) {
    if (key.size() != 24 || key.substr(22) != "==") return false;
    return std::all_of(key.begin(), key.begin() + 22, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
    });
}

// A short text answer; the answer to a HEAD has its length and no body.
Response plainAnswer(http::status status, const Request* request) {
    Response response{status, request ? request->version() : 11};
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    std::string body = std::string(http::obsolete_reason(status)) + "\n";
    if (request != nullptr && request->method() == http::verb::head) {
        response.content_length(body.size());
    } else {
        response.body() = std::move(body);
        response.prepare_payload();
    }
    response.keep_alive(request != nullptr && request->keep_alive());
    return response;
}

Response contentAnswer(const Request& request, std::string_view type, std::string_view body) {
    Response response{http::status::ok, request.version()};
    response.set(http::field::content_type, type);
    response.set(http::field::cache_control, "no-store");
    response.keep_alive(request.keep_alive());
    if (request.method() == http::verb::head) {
        response.content_length(body.size());
    } else {
        response.body().assign(body);
        response.prepare_payload();
    }
    return response;
}

}  // namespace

void limitRequest(RequestParser& parser) {
    parser.header_limit(kMaxRequestHead);
    parser.body_limit(kMaxRequestBody);
}

Answer answerRequest(const Request& request, std::uint16_t port, const std::string& stateJson) {
    Answer answer;
    if (!isOwnHost(request[http::field::host], port)) {
        answer.response = plainAnswer(http::status::forbidden, &request);
        return answer;
    }
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
        answer.response = plainAnswer(http::status::method_not_allowed, &request);
        answer.response.set(http::field::allow, "GET, HEAD");
        return answer;
    }
    std::string_view target = request.target();
    std::string_view path = target.substr(0, target.find('?'));
    if (path == "/") {
        answer.response = contentAnswer(request, "text/html; charset=utf-8", scoreboardPage());
    } else if (path == "/night") {
        answer.response = contentAnswer(request, "text/html; charset=utf-8", nightPage());
    } else if (path == "/state.json") {
        answer.response = contentAnswer(request, "application/json", stateJson);
        // Public and harmless: an overlay maker's own page may read it from anywhere.
        answer.response.set(http::field::access_control_allow_origin, "*");
    } else if (path != "/feed") {
        answer.response = plainAnswer(http::status::not_found, &request);
    } else if (!boost::beast::websocket::is_upgrade(request) ||
               !isWebSocketKey(request[http::field::sec_websocket_key])) {
        answer.response = plainAnswer(http::status::bad_request, &request);
        answer.response.keep_alive(false);
    } else {
        answer.openFeed = true;
        answer.foreign = isForeignOrigin(request, port);
    }
    return answer;
}

bool isForeignOrigin(const Request& request, std::uint16_t port) {
    auto origin = request.find(http::field::origin);
    return origin != request.end() && !isOwnOrigin(origin->value(), port);
}

Response unreadableRequestAnswer(const boost::beast::error_code& error) {
    bool tooLong = error == http::error::header_limit;
    return plainAnswer(
        tooLong ? http::status::request_header_fields_too_large : http::status::bad_request,
        nullptr);
}

Response busyAnswer() {
    return plainAnswer(http::status::service_unavailable, nullptr);
}

}  // namespace brawlkeeper::feed
