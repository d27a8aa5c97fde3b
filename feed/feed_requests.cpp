#include "feed/feed_requests.h"

#include <algorithm>
#include <boost/beast/core/string.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <cctype>

#include "feed/control_page.h"
#include "feed/scoreboard_page.h"
#include "feed/state_json.h"
#include "feed/utf8_text.h"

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

Response jsonAnswer(const Request& request, http::status status, std::string body) {
    Response response{status, request.version()};
    response.set(http::field::content_type, "application/json");
    response.set(http::field::cache_control, "no-store");
    response.keep_alive(request.keep_alive());
    if (request.method() == http::verb::head) {
        response.content_length(body.size());
    } else {
        response.body() = std::move(body);
        response.prepare_payload();
    }
    return response;
}

bool isCommandPath(const Request& request) {
    std::string_view target = request.target();
    return target.substr(0, target.find('?')) == "/command";
}

// What the checks of a line's request say before its body is read: who
// sent it, and how. Null when it may go on.
std::optional<Response> refuseLineRequest(const Request& request, std::uint16_t port) {
    if (!isOwnHost(request[http::field::host], port)) {
        return jsonAnswer(
            request, http::status::forbidden,
            errorJson("not this computer's page: Host is not 127.0.0.1:" + std::to_string(port) +
                      " or localhost:" + std::to_string(port)));
    }
    if (request.method() != http::verb::post) {
        Response response = jsonAnswer(request, http::status::method_not_allowed,
                                       errorJson("only POST runs a line"));
        response.set(http::field::allow, "POST");
        return response;
    }
    // A page elsewhere may read the board but never change it. A browser
    // sends its page's Origin with every POST; a program sends none.
    auto site = request.find("Sec-Fetch-Site");
    if (isForeignOrigin(request, port) ||
        (site != request.end() && iequals(site->value(), "cross-site"))) {
        return jsonAnswer(request, http::status::forbidden,
                          errorJson("a page of another site cannot change the board"));
    }
    return std::nullopt;
}

Response lineTooLong(const Request& request) {
    Response response =
        jsonAnswer(request, http::status::payload_too_large, errorJson("a line is at most 1 KiB"));
    response.keep_alive(false);
    return response;
}

// The control page's buttons change the board: no page of another site may
// frame it and borrow a click. A dock in a streaming program is a window of
// its own, not a frame.
Response controlPageAnswer(const Request& request) {
    Response response = contentAnswer(request, "text/html; charset=utf-8", controlPage());
    response.set(http::field::x_frame_options, "DENY");
    response.set("Content-Security-Policy", "frame-ancestors 'none'");
    return response;
}

}  // namespace

void limitRequest(RequestParser& parser) {
    parser.header_limit(kMaxRequestHead);
    parser.body_limit(kMaxRequestBody);
}

std::variant<LineWords, std::string> readLineBody(std::string_view body) {
    if (body.ends_with("\r\n")) {
        body.remove_suffix(2);
    } else if (body.ends_with('\n')) {
        body.remove_suffix(1);
    }
    for (std::size_t at = 0; at < body.size();) {
        const Utf8Step step = utf8Step(body, at);
        if (!step.valid) return std::string("not UTF-8");
        at = step.end;
    }
    for (char c : body) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return std::string("a control character (a line end, a tab, NUL, ...)");
        }
        if (c == ';') return std::string("a ';': one line a request");
        if (c == '\\') return std::string("a backslash");
    }
    LineWords read{std::string(body), {}};
    std::size_t i = 0;
    while (true) {
        while (i < body.size() && body[i] == ' ') ++i;
        if (i == body.size()) break;
        std::string word;
        while (i < body.size() && body[i] != ' ') {
            if (body[i] != '"') {
                word += body[i++];
                continue;
            }
            std::size_t close = body.find('"', i + 1);
            if (close == std::string_view::npos) return std::string("an unclosed quote");
            word.append(body.substr(i + 1, close - i - 1));
            i = close + 1;
        }
        read.words.push_back(std::move(word));
    }
    if (read.words.empty()) return std::string("an empty line");
    return read;
}

Answer answerRequest(const Request& request, std::uint16_t port, const std::string& stateJson,
                     LineCheck check) {
    Answer answer;
    if (isCommandPath(request)) {
        if (auto refusal = refuseLineRequest(request, port)) {
            answer.response = std::move(*refusal);
        } else if (request.body().size() > kMaxLineBody) {
            answer.response = lineTooLong(request);
        } else {
            auto read = readLineBody(request.body());
            std::optional<std::string> why;
            if (auto* error = std::get_if<std::string>(&read)) {
                why = std::move(*error);
            } else {
                why = check(std::get<LineWords>(read).words);
            }
            if (why) {
                answer.response = jsonAnswer(request, http::status::bad_request, errorJson(*why));
            } else {
                answer.line = std::move(std::get<LineWords>(read).line);
            }
        }
        return answer;
    }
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
    } else if (path == "/control") {
        answer.response = controlPageAnswer(request);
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

Response unreadableRequestAnswer(const boost::beast::error_code& error, const Request& partial,
                                 std::uint16_t port) {
    if (error == http::error::body_limit && isCommandPath(partial)) {
        std::optional<Response> refusal = refuseLineRequest(partial, port);
        Response response = refusal ? std::move(*refusal) : lineTooLong(partial);
        response.keep_alive(false);
        return response;
    }
    bool tooLong = error == http::error::header_limit;
    return plainAnswer(
        tooLong ? http::status::request_header_fields_too_large : http::status::bad_request,
        nullptr);
}

Response busyAnswer() {
    return plainAnswer(http::status::service_unavailable, nullptr);
}

Response lineAnswer(const Request& request, std::string_view line,
                    const std::vector<std::string>& said, std::string_view stateJson) {
    return jsonAnswer(request, http::status::ok, lineAnswerJson(line, said, stateJson));
}

Response lineRefusal(const Request& request, http::status status, std::string_view why) {
    Response response = jsonAnswer(request, status, errorJson(why));
    response.keep_alive(false);
    return response;
}

}  // namespace brawlkeeper::feed
