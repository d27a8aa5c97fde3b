// Reading a traced frame back: where each text went and which boxes were
// filled, as the trace lines show them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace overlaytest {

// The arguments of a trace line "canvas NAME ARGS", or "" for another call.
inline std::string callArgs(std::string_view call, std::string_view name) {
    std::string prefix = "canvas " + std::string(name) + " ";
    if (!call.starts_with(prefix)) return "";
    return std::string(call.substr(prefix.size()));
}

// "X Y" of the position each DrawString was drawn at, in drawing order.
inline std::vector<std::string> textPositions(const std::vector<std::string>& trace) {
    std::vector<std::string> positions;
    std::string position;
    for (const auto& call : trace) {
        if (auto args = callArgs(call, "SetPosition"); !args.empty()) position = args;
        if (call.starts_with("canvas DrawString ")) positions.push_back(position);
    }
    return positions;
}

// "X Y W H" of each FillBox: the position before it and its size.
inline std::vector<std::string> filledBoxes(const std::vector<std::string>& trace) {
    std::vector<std::string> boxes;
    std::string position;
    for (const auto& call : trace) {
        if (auto args = callArgs(call, "SetPosition"); !args.empty()) position = args;
        if (auto args = callArgs(call, "FillBox"); !args.empty())
            boxes.push_back(position + " " + args);
    }
    return boxes;
}

// The positions of a block's four lines: its anchor, then one step of height
// added and truncated per line, as integers.
inline std::vector<std::string> stacked(int x, int y, int step) {
    std::vector<std::string> lines;
    for (int i = 0; i < 4; ++i)
        lines.push_back(std::to_string(x) + " " + std::to_string(y + i * step));
    return lines;
}

inline std::vector<std::string> joined(std::vector<std::string> first,
                                       const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

}  // namespace overlaytest
