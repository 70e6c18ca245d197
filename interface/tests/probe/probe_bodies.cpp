// Operations behind the probe entries.

#include <stdexcept>

#include "probe/entry_bodies.h"

namespace quenbar::probe::entries {

// Gives the probe entries small operations whose results show whether arguments, return values and
// exceptions crossed the interface unchanged. The fn_ functions count their runs in the shared
// function_calls, and most Probe_ operations count in the object's own calls. Counting comes
// first, so an operation that throws is counted as well.
Stage fn_stage_after(Stage stage) {
    ++objects::function_calls;
    return stage == Stage::prepare ? Stage::plan : static_cast<Stage>(static_cast<int32_t>(stage) + 1);
}

std::optional<std::string> fn_optional_text(std::optional<std::string> value) {
    ++objects::function_calls;
    return value;
}

uint64_t fn_mixed(std::string text, bool full, Stage stage, uint64_t count) {
    ++objects::function_calls;
    // For "abc", true, a stage of value 2 and 5 this gives 3 + 1000 + 200 + 5 = 1208, so each
    // argument shows in the sum.
    return text.size() + (full ? 1000 : 0) + static_cast<uint64_t>(stage) * 100 + count;
}

std::vector<std::string> fn_word_list(Sample sample) {
    ++objects::function_calls;
    std::vector<std::string> words{sample.name};
    for (const auto& row : sample.rows) words.insert(words.end(), row.begin(), row.end());
    return words;
}

std::shared_ptr<objects::Probe> Probe_new() { return std::make_shared<objects::Probe>(); }

std::shared_ptr<objects::Probe> Probe_refused(std::string message) {
    throw CoreError::refused(std::move(message));
}

Sample Probe_echo(objects::Probe& self, Sample sample) {
    ++self.calls;
    return sample;
}

std::string Probe_echo_text(objects::Probe& self, std::string text) {
    ++self.calls;
    return text;
}

void Probe_fail(objects::Probe& self, uint32_t kind, std::string message) {
    ++self.calls;
    throw CoreError(static_cast<CoreError::Kind>(kind), std::move(message));
}

void Probe_fail_runtime(objects::Probe& self, std::string message) {
    ++self.calls;
    throw std::runtime_error(message);
}

void Probe_fail_unknown(objects::Probe& self) {
    ++self.calls;
    // An int is no std::exception, so only a catch-all handler can take it.
    throw 42;
}

uint32_t Probe_both(objects::Probe& self, Stage first, Stage second) {
    ++self.calls;
    // Values 2 and 3 give 23, and swapped arguments would give 32.
    return static_cast<uint32_t>(first) * 10 + static_cast<uint32_t>(second);
}

bool Probe_flag(objects::Probe& self, bool full) {
    ++self.calls;
    return !full;
}

// Reading the count does not raise it.
uint64_t Probe_calls(objects::Probe& self) { return self.calls.load(); }

uint64_t Probe_adopt(objects::Probe& self, std::shared_ptr<objects::Probe> other) {
    ++self.calls;
    // The run is counted on self, but the number returned belongs to other.
    return other->calls.load();
}

}  // namespace quenbar::probe::entries
