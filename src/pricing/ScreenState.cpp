#include "pricing/ScreenState.h"

#include "platform/text/FormatSettings.h"
#include "platform/text/Numbers.h"

namespace pricing {

void NumEditInput::setValue(double v) {
    value = v;
    text = text::formatFixed(v, 0, false);
}

// The numeric edit reads its text keeping only digits and the first decimal
// separator, negated when the text starts with a minus sign.
void NumEditInput::setText(std::string t) {
    text = std::move(t);
    const char separator = text::formatSettings().decimalSeparator;
    std::string collected = "0";
    bool separatorSeen = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            collected += c;
        } else if (c == separator && !separatorSeen) {
            collected += separator;
            separatorSeen = true;
        }
    }
    value = text::parseNumber(collected).value_or(0);
    if (collected != "0" && !text.empty() && text[0] == '-')
        value = -value;
}

double NumEditInput::textAsNumber() const { return text::parseNumber(text).value_or(0); }

std::string ScreenInputs::baseCalculoCaption() const {
    if (cbBaseCalculo < 0 || cbBaseCalculo >= static_cast<int>(kBaseCalculoCaptions.size()))
        return {};
    return std::string(kBaseCalculoCaptions[static_cast<size_t>(cbBaseCalculo)]);
}

}  // namespace pricing
