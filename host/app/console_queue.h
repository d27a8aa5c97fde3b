// brawlkeeper's standard output and error, each written by a thread of its
// own, so that a console nobody reads (a pipe whose reader stalls) never
// holds the thread that makes the plugin calls: the board goes on and a stop
// signal is obeyed. What the console has not taken yet waits, up to a
// bound; whole lines beyond it are dropped and counted, and once the console
// takes lines again the count is said there: "<program>: N console lines were
// dropped: nothing read the console". A line that must never be lost is
// kept whatever waits (keepLinesStartingWith).
//
// A reader gone (EPIPE) ends the run as a broken pipe does, and nothing more
// is written; any other failure is reported once on standard error, after
// the program's name, and the run goes on.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace hostsim {

// How many bytes may wait for a console that takes nothing.
inline constexpr std::size_t kQueuedConsoleLimit = 1024 * 1024;

class QueuedConsole : public std::streambuf {
  public:
    // Writes to DESCRIPTOR from a thread of its own, which starts at once.
    // WHAT names the stream in a failure's report ("standard output").
    QueuedConsole(int descriptor, std::string program, std::string what,
                  std::size_t limit = kQueuedConsoleLimit);
    // Leaves its thread behind: destroy none that may still be written to.
    ~QueuedConsole() override;
    QueuedConsole(const QueuedConsole&) = delete;
    QueuedConsole& operator=(const QueuedConsole&) = delete;

    // Where a failed write is reported (standard output's on standard
    // error's console); none: it is not. Before the first write.
    void reportFailuresTo(QueuedConsole* errors);
    // Lines that start so are never dropped. Before the first write.
    void keepLinesStartingWith(std::string start);
    // A whole line from any thread, the line end added.
    void sayLine(std::string_view line);
    // Waits while the console takes what waits: true once all is written,
    // false once nothing was written for QUIET.
    bool waitWritten(std::chrono::milliseconds quiet);

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    // Hands on the line begun so far, so that a prompt or a flushed part is seen.
    int sync() override;

  private:
    struct Shared;
    void handOn(bool lineEnds);

    std::shared_ptr<Shared> shared_;
    std::string line_;  // the part of a line not handed on yet
};

// Standard output and error written through queued consoles, in place of
// prepareStandardStreams' own (call it after that); at the process's exit
// what waits is written while the console takes it (waitWritten: a second
// of quiet at most for standard output, a quarter of one for standard error).
void queueStandardStreams(std::string_view program);
// The queued standard output, once queueStandardStreams made it.
QueuedConsole* queuedStandardOutput();

}  // namespace hostsim
