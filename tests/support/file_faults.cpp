/*
 * Opens the plugin library built for tests and passes orders to its failure controls, two
 * functions looked up by name. The constructor finds both or throws, so the other methods call
 * them without a null check.
 */
#include "file_faults.h"

#include <stdexcept>

#include "dynamic_library.h"

namespace bwktest {

std::filesystem::path FileFaults::libraryPath() {
    return BWK_FAULTY_PLUGIN_PATH;
}

FileFaults::FileFaults() : library_(hostsim::openLibrary(libraryPath())) {
    if (library_ == nullptr) {
        throw std::runtime_error("cannot open " + libraryPath().string() + ": " +
                                 hostsim::lastLibraryError());
    }
    fail_ = reinterpret_cast<decltype(fail_)>(hostsim::findSymbol(library_, "bwkFailFileCall"));
    count_ = reinterpret_cast<decltype(count_)>(hostsim::findSymbol(library_, "bwkFileCallCount"));
    if (fail_ == nullptr || count_ == nullptr) {
        // The destructor does not run when a constructor throws, so the handle must be closed
        // here.
        hostsim::closeLibrary(library_);
        throw std::runtime_error(libraryPath().string() + " has no failure controls");
    }
}

FileFaults::~FileFaults() {
    // The order is withdrawn first, while the control function is sure to be loaded; if the
    // library stays open elsewhere, no failure lingers in it.
    clear();
    hostsim::closeLibrary(library_);
}

void FileFaults::failCall(long nth, bool fromThenOn, brawlkeeper::FileCalls counted, Effect effect,
                          int error) {
    fail_(nth, fromThenOn ? 1 : 0, counted, static_cast<int>(effect), error);
}

long FileFaults::calls() const {
    return count_();
}

}  // namespace bwktest
