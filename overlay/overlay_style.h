// The overlay settings the renderer reads on every frame, cached from their
// console variables by the variables' handlers (and, for the floats and
// colours, once at load).
#pragma once

#include "plugin/host.h"

namespace brawlkeeper {

struct OverlayStyle {
    bool enableOverlay = true;
    bool enableBg = false;
    float fontSize = 0.0f;
    float blueXLocation = 0.0f;
    float blueYLocation = 0.0f;
    float orangeXLocation = 0.0f;
    float orangeYLocation = 0.0f;
    LinearColor blueColor{};
    LinearColor blueColorBg{};
    LinearColor orangeColor{};
    LinearColor orangeColorBg{};
};

extern OverlayStyle overlayStyle;

}  // namespace brawlkeeper
