/*
 * Finds, starts and drives a Chromium process for tests over the Chrome DevTools protocol. The
 * constructor spawns the process with a debugging port, attach() polls that port until a page is
 * listed and opens its socket, and only then can command() be used. evaluate(), waitFor() and
 * screenshot() all go through command(), which pairs a reply with its request by a rising id. The
 * JSON helpers turn missing pieces into null or "", so a lost reply reaches the caller as an empty
 * result.
 */
#include "headless_browser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace bwktest {

namespace json = boost::json;

// Returns a copy, and null for a non-object too, so lookups can be nested without a check at each
// level. A missing key and a stored null look the same.
json::value member(const json::value& value, std::string_view key) {
    const json::object* object = value.if_object();
    const json::value* found = object != nullptr ? object->if_contains(key) : nullptr;
    return found != nullptr ? *found : json::value();
}

std::string memberText(const json::value& value, std::string_view key) {
    json::value text = member(value, key);
    return text.is_string() ? std::string(text.get_string()) : std::string();
}

std::string chromiumProgram() {
    if (const char* given = std::getenv("BWK_CHROMIUM"); given != nullptr && *given != '\0') {
        return given;
    }
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        std::string_view folder = rest.substr(0, rest.find(':'));
        // The last folder has no colon after it, so size + 1 would run past the end; min stops at
        // the end.
        rest.remove_prefix(std::min(rest.size(), folder.size() + 1));
        fs::path candidate = fs::path(folder) / "chromium";
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return "";
}

// Gathers six bits a character and emits a byte once eight are there. "TW" gives 19 and 22: buffer
// 1238, 12 bits, and 1238 >> 4 is 77, 'M', with four bits left over. Padding and line breaks are
// skipped, and leftover bits at the end are dropped.
std::string decodeBase64(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    std::string bytes;
    int bits = 0, buffer = 0;
    for (char c : text) {
        int v = value(c);
        if (v < 0) continue;
        buffer = (buffer << 6) | v;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((buffer >> bits) & 0xff);
        }
    }
    return bytes;
}

Browser::Browser(const std::string& program, const std::string& address, const fs::path& profile,
                 int width, int height)
    : debugPort_(freePort()) {
    std::vector<std::string> args = {
        program,
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--window-size=" + std::to_string(width) + "," + std::to_string(height),
        "--user-data-dir=" + profile.string(),
        "--remote-debugging-address=127.0.0.1",
        "--remote-debugging-port=" + std::to_string(debugPort_)};
    // Chromium will not start as root with its sandbox; users are not root.
    if (geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back(address);
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change from here until the
    // spawn.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its chatter about the missing desktop would bury the test's own output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

Browser::~Browser() {
    page_.reset();
    // A failed spawn left -1, and kill() with -1 would signal every process the user may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Blocks until the browser has exited, and reaps it.
    waitpid(pid_, &status, 0);
}

bool Browser::attach() {
    // 300 pauses of 100 ms make the 30 seconds; request time comes on top. Without a process it
    // fails at once.
    for (int attempt = 0; attempt < 300 && pid_ > 0; ++attempt) {
        HttpReply list = httpRequest(debugPort_, "GET", "/json/list");
        if (list.status == 200) {
            json::value targets = json::parse(list.body);
            for (const json::value& target : targets.as_array()) {
                if (memberText(target, "type") != "page") continue;
                std::string socket = memberText(target, "webSocketDebuggerUrl");
                std::string prefix = "ws://127.0.0.1:" + std::to_string(debugPort_);
                if (!socket.starts_with(prefix)) continue;
                page_ = std::make_unique<FeedSocket>(debugPort_, socket.substr(prefix.size()));
                return page_->connected();
            }
        }
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// Needs a successful attach() first, as page_ is null until then.
json::value Browser::command(const std::string& method, json::object params) {
    int id = ++lastId_;
    page_->send(json::serialize(
        json::object{{"id", id}, {"method", method}, {"params", std::move(params)}}));
    // The 10 seconds are for each message, not the whole wait. Events and late replies to earlier
    // commands carry no id or another one, and are dropped.
    while (std::optional<std::string> text = page_->next(10s)) {
        json::value reply = json::parse(*text);
        if (member(reply, "id") == id) return member(reply, "result");
    }
    return json::value();
}

json::value Browser::evaluate(const std::string& expression) {
    json::value result =
        command("Runtime.evaluate",
                {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
    // The command's result wraps the script's own "result" object. An undefined value has no
    // "value" there and comes back as null.
    return member(member(result, "result"), "value");
}

bool Browser::waitFor(const std::string& expression, const json::value& expected,
                      const std::function<void()>& between) {
    // 750 pauses of 20 ms make 15 seconds, not counting the time spent in between and evaluate().
    for (int attempt = 0; attempt < 750; ++attempt) {
        if (between) between();
        if (evaluate(expression) == expected) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

std::string Browser::screenshot() {
    json::value shot = command("Page.captureScreenshot", {{"format", "png"}});
    return decodeBase64(memberText(shot, "data"));
}

}  // namespace bwktest
