/*
 * Publishes values read from the score table, so update the table first.
 */
#include "output/stat_files.h"

#include "output/output_folder.h"
#include "overlay/overlay_text.h"

namespace brawlkeeper {

void writeStatFiles(StatKind kind, TeamIndex team) {
    writeStatFile(kind, team);
    // When kind is Points, this rewrites the same file.
    writeStatFile(StatKind::Points, team);
    updateOverlayLines();
}

}  // namespace brawlkeeper
