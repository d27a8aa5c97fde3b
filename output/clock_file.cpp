#include "output/clock_file.h"

#include "output/output_folder.h"
#include "overlay/overlay_text.h"
#include "plugin/brawlkeeper.h"
#include "score/decimal_text.h"

namespace brawlkeeper {

std::string clockText(std::int32_t seconds) {
    // Widened, so that the magnitude of the smallest 32-bit count fits.
    std::int64_t magnitude = seconds < 0 ? -static_cast<std::int64_t>(seconds) : seconds;
    std::int64_t minutes = magnitude / 60;
    std::int64_t rest = magnitude - 60 * minutes;
    std::string text = seconds < 0 ? "-" : "";
    // Both parts fit in 32 bits again: minutes are at most 35791394.
    appendDecimal(text, static_cast<std::int32_t>(minutes));
    text += ':';
    if (rest < 10) text += '0';
    appendDecimal(text, static_cast<std::int32_t>(rest));
    return text;
}

void writeClockFile(std::int32_t seconds) {
    writeClockText(clockText(seconds));
    updateOverlayLines();
}

}  // namespace brawlkeeper

void Brawlkeeper::writeClockFile(std::int32_t seconds) {
    brawlkeeper::writeClockFile(seconds);
}
