/*
 * Drives a plugin host from GoogleTest and checks what it prints and writes to disk. SetUp builds
 * the host over two string streams and a temporary root, and later calls reach it through rooted_,
 * so a derived SetUp must run the base one first. Console lines go in through run or tryRun.
 * Results come back from the streams, which each take empties, or from the stream files.
 */
#include "host_fixture.h"

namespace bwktest {

void expectFileBytes(const fs::path& file, std::string_view expected) {
    auto content = readFile(file);
    // Returns from this helper only; the calling test carries on after a missing file.
    ASSERT_TRUE(content.has_value()) << file << " is missing";
    EXPECT_EQ(*content, expected) << "in " << file.filename();
}

void HostFixture::SetUp() {
    root_ = temp_.path() / "root";
    data_ = root_ / "data";
    rooted_ = std::make_unique<RootedHost>(root_, out_, err_, /*trace=*/true);
}

void HostFixture::TearDown() {
    rooted_.reset();
}

void HostFixture::startHost() {
    rooted_->restart();
}

bool HostFixture::load() {
    return rooted_->loadPlugin();
}

void HostFixture::run(std::string_view line) {
    auto error = host().console().execute(line);
    EXPECT_FALSE(error.has_value()) << "\"" << line << "\": " << error.value_or("");
}

void HostFixture::runAll(std::initializer_list<std::string_view> lines) {
    for (auto line : lines) run(line);
}

std::optional<std::string> HostFixture::tryRun(std::string_view line) {
    return host().console().execute(line);
}

std::string HostFixture::takeOutput() {
    std::string text = out_.str();
    out_.str("");
    return text;
}

std::string HostFixture::takeErrors() {
    std::string text = err_.str();
    err_.str("");
    return text;
}

std::vector<std::string> HostFixture::frameTrace(std::string_view size) {
    std::string before = takeOutput();
    run("sim_frame " + std::string(size));
    std::vector<std::string> trace = splitLines(takeOutput());
    // Puts back the output taken above, so a later takeOutput still returns it, without the
    // frame's own lines.
    out_ << before;
    return trace;
}

std::vector<std::string> HostFixture::overlayLines() {
    std::vector<std::string> lines;
    const std::string prefix = "canvas DrawString \"";
    for (const std::string& call : frameTrace()) {
        if (call.rfind(prefix, 0) != 0) continue;
        // Searching from the end keeps quotes inside the text: with the 19-character prefix and
        // the last quote at 25, six characters are taken.
        auto end = call.rfind('"');
        lines.push_back(call.substr(prefix.size(), end - prefix.size()));
    }
    return lines;
}

std::optional<std::string> HostFixture::stream(std::string_view name) const {
    return readFile(streamFile(name));
}

void HostFixture::expectStream(std::string_view name, std::string_view expected) const {
    expectFileBytes(streamFile(name), expected);
}

std::vector<std::string> HostFixture::statFiles() const {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < kStatFileCount; ++i) {
        // The placeholder keeps each value at its table index when a file is missing.
        values.push_back(stream(kStreamFiles[i]).value_or("-"));
    }
    return values;
}

std::string HostFixture::stat(std::string_view cell) const {
    return stream(statFile(cell)).value_or("-");
}

void EnabledPluginFixture::SetUp() {
    HostFixture::SetUp();
    ASSERT_TRUE(load()) << takeErrors();
    run("bwk_enable 1");
}

}  // namespace bwktest
