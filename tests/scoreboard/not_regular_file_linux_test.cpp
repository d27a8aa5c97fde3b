// Something other than a regular file in a stream file's or the record's
// place, on Linux: a FIFO (with or without a program reading it), a socket,
// a device, there at the load or put in place of a file the plugin has
// written already, when the rewrite's first call is a cut to the old length
// (as long a text next) or to nothing (a shorter one). The plugin must never
// wait on one nor send it anything: hostsim runs as its own process, so that
// a write that blocks fails the test instead of hanging it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "host_fixture.h"

namespace {

using namespace bwktest;

enum class Squatter { Fifo, ReadFifo, Socket, Device };
// When the squatter takes the file's place: before the load, or after the
// plugin wrote the file with a text as long as the next one, or longer.
enum class Moment { AtLoad, OverAsLong, OverLonger };

struct Case {
    const char* file;
    Squatter squatter;
    Moment moment = Moment::AtLoad;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.file << " squatted (" << static_cast<int>(c.squatter) << ", "
         << static_cast<int>(c.moment) << ")";
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const char* kinds[] = {"Fifo", "FifoBeingRead", "Socket", "Device"};
    const char* moments[] = {"", "OverAFileAsLong", "OverALongerFile"};
    std::string name = info.param.file;
    name = name.substr(0, name.find('.'));
    return name + kinds[static_cast<int>(info.param.squatter)] +
           moments[static_cast<int>(info.param.moment)];
}

// Puts the squatter at path; returns a descriptor to close once it is taken
// away (the FIFO's reader, the socket), or -1.
int occupy(const fs::path& path, Squatter squatter) {
    switch (squatter) {
        case Squatter::Fifo:
            EXPECT_EQ(mkfifo(path.c_str(), 0666), 0) << std::strerror(errno);
            return -1;
        case Squatter::ReadFifo:
            EXPECT_EQ(mkfifo(path.c_str(), 0666), 0) << std::strerror(errno);
            return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        case Squatter::Socket: {
            int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::string name = path.string();
            EXPECT_LT(name.size(), sizeof address.sun_path);
            std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
            EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
                << std::strerror(errno);
            return fd;
        }
        case Squatter::Device:
            fs::create_symlink("/dev/null", path);
            return -1;
    }
    return -1;
}

class NotARegularFile : public ::testing::TestWithParam<Case> {};

TEST_P(NotARegularFile, IsReportedOnceNeverWaitedOnAndHealsWhenAFileAgain) {
    const Case& c = GetParam();
    TempDir temp;
    fs::path folder = temp.path() / "root" / "data" / "Brawlkeeper";
    fs::create_directories(folder);
    int held = -1;
    if (c.moment == Moment::AtLoad) held = occupy(folder / c.file, c.squatter);

    HostsimProcess hostsim({"--no-config", "--root", "root"}, temp.path());
    // The load writes every stream file; the reset adds the board's line to the record.
    hostsim.send("bwk_enable 1\n");
    if (c.moment != Moment::AtLoad) {
        // Written first with "0", or with "10" and then corrected back.
        bool longer = c.moment == Moment::OverLonger;
        hostsim.send(longer ? "bwk_blue_set_goals 2\nsim_files\n" : "sim_files\n");
        ASSERT_TRUE(
            hostsim.waitForOutput(longer ? "bluePoints.txt: \"10\"" : "bluePoints.txt: \"0\""));
        fs::remove(folder / c.file);
        held = occupy(folder / c.file, c.squatter);
        if (longer) hostsim.send("bwk_blue_set_goals 0\n");
    }
    hostsim.send("sim_stat Goal blue\nbwk_reset\nsim_stat Goal orange\n");
    std::string failure =
        std::string("[Brawlkeeper] cannot write ") + c.file + ": not a regular file\n";
    ASSERT_TRUE(hostsim.waitForOutput(failure));
    if (c.squatter == Squatter::ReadFifo) {
        char byte = 0;
        EXPECT_LE(read(held, &byte, 1), 0) << "nothing was sent to the FIFO";
    }

    fs::remove(folder / c.file);
    if (held >= 0) close(held);
    hostsim.send("sim_stat Goal blue\nsim_files\n");
    EXPECT_TRUE(hostsim.waitForOutput(std::string(c.file) + " written again"))
        << "every line ran, none waited on the squatter";
    hostsim.closeInput();
    ProcessResult result = hostsim.finish();
    ASSERT_EQ(result.exitCode, 0) << result.err;

    std::size_t first = result.out.find(failure);
    ASSERT_NE(first, std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(failure, first + 1), std::string::npos) << "reported once";
    EXPECT_NE(result.out.find("bluePoints.txt: \"5\""), std::string::npos) << result.out;
    std::string record = readFile(folder / "history.csv").value_or("");
    EXPECT_NE(record.find("\n"), std::string::npos) << record;
    EXPECT_NE(record.find(",reset,0,0,1,5,0,0,0,0\n"), std::string::npos)
        << "the waiting line is in the record once it is a file: " << record;
}

INSTANTIATE_TEST_SUITE_P(
    InTheOutputFolder, NotARegularFile,
    ::testing::Values(Case{"history.csv", Squatter::Fifo}, Case{"history.csv", Squatter::ReadFifo},
                      Case{"history.csv", Squatter::Socket}, Case{"bluePoints.txt", Squatter::Fifo},
                      Case{"bluePoints.txt", Squatter::ReadFifo},
                      Case{"bluePoints.txt", Squatter::Device},
                      Case{"bluePoints.txt", Squatter::ReadFifo, Moment::OverAsLong},
                      Case{"bluePoints.txt", Squatter::ReadFifo, Moment::OverLonger},
                      Case{"bluePoints.txt", Squatter::Device, Moment::OverAsLong},
                      Case{"bluePoints.txt", Squatter::Device, Moment::OverLonger}),
    caseName);

}  // namespace
