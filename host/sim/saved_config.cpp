// [x] saved variables replayed after each onLoad, written on exit through a
//     temporary file and a rename; lines the run did not change kept as they were
// [ ] the real host's binds and other cfg files
#include "saved_config.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "host.h"
#include "utf8_path.h"

namespace hostsim {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A line that does nothing in the console: blank, or a comment.
bool isQuiet(std::string_view line) {
    auto first = std::find_if_not(line.begin(), line.end(), isBlank);
    return first == line.end() || *first == '#';
}

// One line of the file with its own line end, so that it can go back unchanged.
struct FileLine {
    std::string content;
    std::string end;
};

std::vector<FileLine> splitFileLines(std::string_view bytes) {
    std::vector<FileLine> lines;
    while (!bytes.empty()) {
        std::size_t next = bytes.find('\n');
        std::string_view line = bytes.substr(0, next);
        std::size_t ending = next == std::string_view::npos ? line.size() : next + 1;
        std::string end(bytes.substr(line.size(), ending - line.size()));
        if (!end.empty() && line.ends_with('\r')) {
            line.remove_suffix(1);
            end.insert(end.begin(), '\r');
        }
        lines.push_back({std::string(line), std::move(end)});
        bytes.remove_prefix(ending);
    }
    return lines;
}

// The variable a line sets, if it sets one.
std::optional<std::string> nameSetBy(const std::string& line) {
    if (isQuiet(line)) return std::nullopt;
    std::string error;
    auto words = splitWords(line, &error);
    if (!words || words->size() < 2) return std::nullopt;
    return words->front();
}

}  // namespace

std::filesystem::path savedConfigPath(const Host& host) {
    return host.options().rootFolder / "cfg" / "config.cfg";
}

SavedConfig readSavedConfig(Host& host) {
    SavedConfig config{savedConfigPath(host), std::nullopt, true};
    std::error_code error;
    auto status = std::filesystem::status(config.path, error);
    if (status.type() == std::filesystem::file_type::not_found) return config;
    std::ifstream in(config.path, std::ios::binary);
    std::string bytes;
    if (in && std::filesystem::is_regular_file(status)) {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!in || !std::filesystem::is_regular_file(status) || in.bad()) {
        std::string reason = std::filesystem::is_directory(status)       ? "it is a folder"
                             : !std::filesystem::is_regular_file(status) ? "it is not a file"
                                                                         : std::strerror(errno);
        host.err() << "hostsim: cannot read " << utf8Text(config.path) << ": " << reason
                   << "; it is neither replayed nor written\n";
        config.readable = false;
        return config;
    }
    config.bytes = bytes;

    std::vector<KeptText> texts;
    int number = 0;
    for (const FileLine& line : splitFileLines(bytes)) {
        ++number;
        if (isQuiet(line.content)) continue;
        KeptText kept;
        kept.origin = utf8Text(config.path) + ':' + std::to_string(number);
        auto words = splitWords(line.content, &kept.problem);
        if (words && !words->empty()) {
            kept.name = words->front();
            if (words->size() > 1) {
                std::string text = (*words)[1];
                for (std::size_t i = 2; i < words->size(); ++i) text += " " + (*words)[i];
                kept.text = std::move(text);
            }
        }
        texts.push_back(std::move(kept));
    }
    host.keepTexts(std::move(texts));
    return config;
}

void writeSavedConfig(Host& host, const SavedConfig& before) {
    if (!before.readable) return;
    // What changed since the first replay of each saved variable; a text with a
    // line break cannot be a line and leaves its old line as it was.
    std::map<std::string, std::string> changed;
    for (const auto& [name, afterLoad] : host.savedAfterLoad()) {
        std::optional<std::string> now = host.savedText(name);
        if (!now || *now == afterLoad) continue;
        if (now->find_first_of("\r\n") != std::string::npos) {
            host.err() << "hostsim: " << name << " is not saved: its value holds a line break\n";
            continue;
        }
        changed[name] = *now;
    }
    if (changed.empty()) return;

    std::vector<FileLine> lines = splitFileLines(before.bytes.value_or(""));
    // Replaying runs every line in order, so the last line of a name decides.
    std::map<std::string, std::size_t> lastLine;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto name = nameSetBy(lines[i].content)) lastLine[*name] = i;
    }
    for (const auto& [name, text] : changed) {
        if (auto found = lastLine.find(name); found != lastLine.end()) {
            lines[found->second].content = name + ' ' + quoteWord(text);
        }
    }
    for (const auto& [name, afterLoad] : host.savedAfterLoad()) {
        if (lastLine.count(name) != 0) continue;
        std::optional<std::string> now = host.savedText(name);
        if (!now || now->find_first_of("\r\n") != std::string::npos) continue;
        if (!lines.empty() && lines.back().end.empty()) lines.back().end = "\n";
        lines.push_back({name + ' ' + quoteWord(*now), "\n"});
    }
    std::string bytes;
    for (const FileLine& line : lines) bytes += line.content + line.end;

    // The file a link points to is the one rewritten; the link stays.
    std::error_code error;
    std::filesystem::path path = before.path;
    if (std::filesystem::is_symlink(path, error)) {
        path = std::filesystem::canonical(path, error);
        if (error) path = before.path;
    }
    std::filesystem::create_directories(path.parent_path(), error);
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    auto fail = [&](const std::string& reason) {
        host.err() << "hostsim: cannot write " << utf8Text(before.path) << ": " << reason
                   << "; it is left as it was\n";
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    };
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) return fail("cannot write " + utf8Text(temporary.filename()));
    }
    if (before.bytes) {
        auto permissions = std::filesystem::status(path, error).permissions();
        if (!error) std::filesystem::permissions(temporary, permissions, error);
    }
    std::filesystem::rename(temporary, path, error);
    if (error) return fail(error.message());
}

}  // namespace hostsim
