// [x] --plugin, --root and --no-config, values after their option
// [x] the usage after a problem
#include "program_options.h"

#include <iostream>

#include "host_run.h"
#include "platform.h"
#include "utf8_path.h"

namespace hostsim {

std::optional<std::string> Arguments::next() {
    // Reading starts at index 1, past argv[0]. A recorded problem ends it like the last argument
    // does, so a caller's loop must check problem() afterwards.
    if (problem_ || next_ >= all_.size()) return std::nullopt;
    option_ = all_[next_++];
    return option_;
}

std::optional<std::string> Arguments::value() {
    if (next_ >= all_.size()) {
        refuse(option_ + " needs a value");
        return std::nullopt;
    }
    // Taken whatever it looks like: in "--root --no-config" the second word becomes the root.
    return all_[next_++];
}

std::optional<std::filesystem::path> Arguments::pathValue() {
    auto given = value();
    if (!given) return std::nullopt;
    // An empty plugin path would otherwise read as none given, and pluginToLoad would fall back to
    // the default.
    if (given->empty()) {
        refuse(option_ + " needs a file or folder name, not an empty one");
        return std::nullopt;
    }
    return pathFromUtf8(*given);
}

void Arguments::refuse(std::string problem) {
    // The first problem is kept; later ones are dropped.
    if (!problem_) problem_ = std::move(problem);
}

bool readCommonOption(Arguments& arguments, const std::string& argument, CommonOptions& options) {
    if (argument == "--plugin" || argument == "--root") {
        if (auto path = arguments.pathValue()) {
            (argument == "--plugin" ? options.plugin : options.root) = std::move(*path);
        }
        // True even when the value was refused: the option was recognised, its field stays
        // unchanged, and the problem stops next().
        return true;
    }
    if (argument == "--no-config") {
        options.useConfig = false;
        return true;
    }
    return false;
}

bool looksLikeOption(std::string_view argument) {
    return argument.size() > 1 && argument[0] == '-';
}

int refuseArguments(std::string_view program, std::string_view problem, std::string_view usage) {
    std::cerr << program << ": " << problem << "\n" << usage;
    return kUnusableStatus;
}

std::filesystem::path pluginToLoad(const std::filesystem::path& given, const char* argv0) {
    std::filesystem::path plugin = given.empty() ? defaultPlugin(argv0) : given;
    // "x.so" becomes "./x.so", while "lib/x.so" has a parent and stays as given.
    if (!plugin.has_parent_path()) plugin = std::filesystem::path("./") / plugin;
    return plugin;
}

}  // namespace hostsim
