// Reading a host program's arguments the same way in hostsim and
// brawlkeeper: the options both take, values after their option, and the
// messages for arguments that cannot be used ("<program>: <problem>", then
// the usage, exit status 2).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hostsim {

// The options both programs take.
struct CommonOptions {
    std::filesystem::path plugin;  // --plugin FILE; empty: the plugin beside the program
    std::filesystem::path root;    // --root DIR; the program's own default until given
    bool useConfig = true;         // --no-config: saved settings neither read nor written
};

// The program's arguments, read one after the other.
class Arguments {
  public:
    // All of them, argv[0] first, as utf8Arguments gives them.
    explicit Arguments(std::vector<std::string> all) : all_(std::move(all)) {}

    // The next argument, or nullopt after the last one or once a problem was found.
    std::optional<std::string> next();
    // The argument after the option just read, taken as its value; nullopt,
    // with the problem "<option> needs a value", when there is none.
    std::optional<std::string> value();
    // A value that names a file or folder, as a path; an empty one is a
    // problem too.
    std::optional<std::filesystem::path> pathValue();

    void refuse(std::string problem);
    // What is wrong with the arguments, once something is.
    const std::optional<std::string>& problem() const { return problem_; }

  private:
    std::vector<std::string> all_;
    std::size_t next_ = 1;
    std::string option_;
    std::optional<std::string> problem_;
};

// True when the argument just read is one of the common options; its value
// is read too. A missing or empty value leaves a problem.
bool readCommonOption(Arguments& arguments, const std::string& argument, CommonOptions& options);

// True for "-x" and "--x", which name options; "-" alone is standard input.
bool looksLikeOption(std::string_view argument);

// "<program>: <problem>" and the usage on standard error; the exit status 2.
int refuseArguments(std::string_view program, std::string_view problem, std::string_view usage);

// The plugin library to load: the one given, or the one beside the program.
// A bare name is a file in the working folder, as for every other path (the
// loader would otherwise look it up along the library search path): "./",
// not ".", so that messages name it the same way on every platform.
std::filesystem::path pluginToLoad(const std::filesystem::path& given, const char* argv0);

}  // namespace hostsim
