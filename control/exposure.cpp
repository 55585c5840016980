/*
 * Turns a text from the exposure list into a factor and stores the wait limit that factor gives.
 */
#include "exposure.h"

#include <charconv>
#include <cmath>
#include <string>

#include "failure.h"

namespace kelvoria {

double ExposureFactor(std::string_view text) {
    std::string_view trimmed = text;
    while (!trimmed.empty() && trimmed.front() == ' ') {
        trimmed.remove_prefix(1);
    }
    while (!trimmed.empty() && trimmed.back() == ' ') {
        trimmed.remove_suffix(1);
    }
    double value = 0.0;
    const char* end = trimmed.data() + trimmed.size();
    const auto [stop, error] =
        std::from_chars(trimmed.data(), end, value, std::chars_format::fixed);
    // Only plain fixed notation passes: " 2.5 " gives 2.5, while "", "2,5", "2.5x" and "1e3" fail.
    // The message quotes the untrimmed text.
    if (trimmed.empty() || error != std::errc{} || stop != end || !std::isfinite(value)) {
        throw PanelFailure(FailureCode::NotANumber, "\"" + std::string(text) + "\"");
    }
    return value;
}

double FactorOrDefault(std::string_view text) {
    return text.empty() ? 1.0 : ExposureFactor(text);
}

void StoreExposure(PanelState& state, std::string_view selected_text) {
    // With StepDelayCount 1000 and "2.5" selected, this stores 2500. An empty selection stores
    // StepDelayCount as it is.
    state.ExposureValue = state.StepDelayCount * FactorOrDefault(selected_text);
}

}  // namespace kelvoria
