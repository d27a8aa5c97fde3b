/*
 * Joins reader, parser and translator: each envelope found in the bytes or message is parsed into
 * the one reused event_, which reaches the translator only if parsing succeeds; otherwise the
 * parser's reason goes to the reader's skip.
 */
#include "stats_pipeline.h"

#include <utility>

namespace stats_api {

// The handler captures this, which stays valid because the non-copyable parser_ keeps the pipeline
// from being copied or moved.
StatsPipeline::StatsPipeline(GameActions& game, EnvelopeReader::LineHandler report)
    : reader_(std::move(report)),
      translator_(game),
      onEnvelope_([this](std::string_view envelope) { readEnvelope(envelope); }) {}

void StatsPipeline::connected() {
    reader_.reset();
    translator_.connected();
}

void StatsPipeline::connectionLost() {
    reader_.reset();
    translator_.connectionLost();
}

void StatsPipeline::readBytes(std::string_view bytes) {
    reader_.read(bytes, onEnvelope_);
}

void StatsPipeline::readMessage(std::string_view message) {
    if (auto envelope = reader_.readMessage(message)) readEnvelope(*envelope);
}

void StatsPipeline::readEnvelope(std::string_view envelope) {
    if (parser_.parse(envelope, event_)) {
        translator_.handle(event_);
    } else {
        reader_.skip(parser_.reason());
    }
}

}  // namespace stats_api
