// [x] the page opened once, at the port the plugin said it serves
#include "control_page_opening.h"

#include "browser.h"

namespace brawlkeeper_app {

std::string controlPageAddress(std::uint16_t port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/control";
}

void openControlPage(std::optional<std::uint16_t> servedPort, std::ostream& out) {
    if (!servedPort) {
        out << "brawlkeeper: no browser opened: the live page is not served\n";
    } else if (auto problem = openInBrowser(controlPageAddress(*servedPort))) {
        // The address is part of the message so that the user can still open the page by hand.
        out << "brawlkeeper: cannot open a browser (" << *problem << "): open "
            << controlPageAddress(*servedPort) << " in yours\n";
    } else {
        out << "brawlkeeper: opened the control page, " << controlPageAddress(*servedPort)
            << ", in your browser\n";
    }
    // The run goes on after this, so a buffered message could otherwise stay unseen for long.
    out.flush();
}

}  // namespace brawlkeeper_app
