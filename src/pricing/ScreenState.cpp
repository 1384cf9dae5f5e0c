#include "pricing/ScreenState.h"

#include "platform/text/Numbers.h"

namespace pricing {

void NumEditInput::setValue(double v) {
    value = v;
    text = text::formatFixed(v, 0, false);
}

// The value the numeric edit reads from its text.
void NumEditInput::setText(std::string t) {
    text = std::move(t);
    value = text::numberFromEditText(text);
}

double NumEditInput::textAsNumber() const { return text::parseNumber(text).value_or(0); }

std::string ScreenInputs::baseCalculoCaption() const {
    if (cbBaseCalculo < 0 || cbBaseCalculo >= static_cast<int>(kBaseCalculoCaptions.size()))
        return {};
    return std::string(kBaseCalculoCaptions[static_cast<size_t>(cbBaseCalculo)]);
}

}  // namespace pricing
