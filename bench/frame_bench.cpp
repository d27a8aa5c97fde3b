// One overlay frame with backgrounds on: the host runs the plugin's drawable
// on the fixed-metrics canvas, printing off. Floor: the same thirty-three canvas
// calls made straight through the canvas wrapper with ready strings and
// ready positions, sizes and colours, as recorded from a real frame. Every
// plugin pays the host's one drawable dispatch a frame, so the floor's calls
// are made from a drawable too, run by a host event list of its own: what the
// ratio leaves is the plugin's own work. Target: within 1.3 x the floor.
// The plugin calls the host through the offset table rather than through
// lazy-binding stubs, and the benchmark is built the same way, so the floor
// pays no stubs the plugin does not.
#include <array>
#include <stdexcept>
#include <vector>

#include "alloc_counter.h"
#include "bench_host.h"
#include "canvas_wrapper.h"
#include "fixed_metrics_canvas.h"
#include "game_events.h"

namespace bwkbench {
namespace {

using hostsim::FixedMetricsCanvas;

// Every call of one frame, in order, with what it was given.
class RecordingCanvas : public FixedMetricsCanvas {
  public:
    using FixedMetricsCanvas::FixedMetricsCanvas;

    Vector2F getStringSize(const std::string& text, float xScale, float yScale) override {
        calls += 'M';
        measured.push_back(text);
        scales.push_back(xScale);
        scales.push_back(yScale);
        return FixedMetricsCanvas::getStringSize(text, xScale, yScale);
    }
    Vector2 getSize() override {
        calls += 'S';
        return FixedMetricsCanvas::getSize();
    }
    void setPosition(Vector2 position) override {
        calls += 'P';
        positions.push_back(position);
    }
    void setColor(LinearColor color) override {
        calls += 'C';
        colors.push_back(color);
    }
    void fillBox(Vector2 size) override {
        calls += 'F';
        boxes.push_back(size);
    }
    void drawString(const std::string& text, float xScale, float yScale, bool, bool) override {
        calls += 'D';
        drawn.push_back(text);
        scales.push_back(xScale);
        scales.push_back(yScale);
    }

    std::string calls;
    std::vector<std::string> measured, drawn;
    std::vector<float> scales;
    std::vector<Vector2> positions, boxes;
    std::vector<LinearColor> colors;
};

// The arguments of the thirty-three calls of a frame with both boxes.
struct ReadyFrame {
    std::array<std::string, 8> lines;
    float scale = 0;
    std::array<LinearColor, 4> colors{};  // blue box, orange box, blue text, orange text
    std::array<Vector2, 10> positions{};  // two boxes, then the eight lines
    std::array<Vector2, 2> boxes{};
};

ReadyFrame recordFrame(hostsim::Host& host, Vector2 size) {
    RecordingCanvas canvas(size);
    host.events().drawFrame(canvas);
    if (canvas.calls != "SMMMMMMMMCPFCPFCPDPDPDPDCPDPDPDPD" || canvas.measured != canvas.drawn) {
        throw std::logic_error("the frame did not make the thirty-three calls: " + canvas.calls);
    }
    ReadyFrame frame;
    for (std::size_t i = 0; i < 8; ++i) frame.lines[i] = canvas.drawn[i];
    frame.scale = canvas.scales.front();
    for (float scale : canvas.scales) {
        if (scale != frame.scale) throw std::logic_error("the frame used two font sizes");
    }
    for (std::size_t i = 0; i < 4; ++i) frame.colors[i] = canvas.colors[i];
    for (std::size_t i = 0; i < 10; ++i) frame.positions[i] = canvas.positions[i];
    frame.boxes = {canvas.boxes[0], canvas.boxes[1]};
    return frame;
}

// The host's canvas behind the wrapper's names, minus the wrapper's copy of
// each string: the floor's calls once more, without what the SDK makes a
// plugin pay for its by-value strings.
struct DirectCanvas {
    hostsim::Canvas& canvas;
    Vector2 GetSize() { return canvas.getSize(); }
    Vector2F GetStringSize(const std::string& text, float x, float y) {
        return canvas.getStringSize(text, x, y);
    }
    void SetColor(LinearColor color) { canvas.setColor(color); }
    void SetPosition(Vector2 position) { canvas.setPosition(position); }
    void FillBox(Vector2 size) { canvas.fillBox(size); }
    void DrawString(const std::string& text, float x, float y, bool shadow, bool wrap) {
        canvas.drawString(text, x, y, shadow, wrap);
    }
};

// The floor's frame: the recorded calls in their order, nothing computed.
template <typename Canvas>
void drawReadyFrame(Canvas& canvas, const ReadyFrame& f) {
    Vector2 size = canvas.GetSize();
    benchmark::DoNotOptimize(size);
    for (const std::string& line : f.lines) {
        Vector2F measured = canvas.GetStringSize(line, f.scale, f.scale);
        benchmark::DoNotOptimize(measured);
    }
    for (std::size_t team = 0; team < 2; ++team) {
        canvas.SetColor(f.colors[team]);
        canvas.SetPosition(f.positions[team]);
        canvas.FillBox(f.boxes[team]);
    }
    for (std::size_t team = 0; team < 2; ++team) {
        canvas.SetColor(f.colors[2 + team]);
        for (std::size_t i = 0; i < 4; ++i) {
            canvas.SetPosition(f.positions[2 + team * 4 + i]);
            canvas.DrawString(f.lines[team * 4 + i], f.scale, f.scale, false, false);
        }
    }
}

template <typename Frame>
double allocationsPerFrame(Frame&& frame) {
    constexpr int kFrames = 1000;
    std::size_t before = allocationCount();
    for (int i = 0; i < kFrames; ++i) frame();
    return static_cast<double>(allocationCount() - before) / kFrames;
}

constexpr int kBatch = 64;

void overlayFrame(benchmark::State& state) {
    BenchHost bench;
    bench.run("bwk_enable_bg 1");
    hostsim::Host& host = bench.host();
    const Vector2 size{1920, 1080};
    const ReadyFrame ready = recordFrame(host, size);

    FixedMetricsCanvas canvas(size);
    auto frame = [&] { host.events().drawFrame(canvas); };
    hostsim::PluginCalls floorCalls;
    hostsim::GameEvents floorEvents(floorCalls);
    floorEvents.addDrawable(nullptr,
                            [&ready](CanvasWrapper wrapper) { drawReadyFrame(wrapper, ready); });
    auto floor = [&] { floorEvents.drawFrame(canvas); };
    DirectCanvas unwrapped{canvas};
    auto direct = [&] { drawReadyFrame(unwrapped, ready); };

    double frameAllocations = allocationsPerFrame(frame);
    double floorAllocations = allocationsPerFrame(floor);
    timeBesideFloor(state, kBatch, frame, floor);

    // For comparison: the floor's calls made on the host's canvas itself.
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        for (int j = 0; j < kBatch; ++j) direct();
    }
    double directNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                      (static_cast<double>(state.iterations()) * kBatch);
    state.counters["direct_canvas_ns"] = directNs;
    state.counters["allocs_per_frame"] = frameAllocations;
    state.counters["floor_allocs_per_frame"] = floorAllocations;
}

}  // namespace

void registerFrameBenchmark() {
    benchmark::RegisterBenchmark("overlay_frame", overlayFrame)
        ->UseManualTime()
        ->Unit(benchmark::kNanosecond)
        ->MinTime(minTime() / kBatch);
}

}  // namespace bwkbench
