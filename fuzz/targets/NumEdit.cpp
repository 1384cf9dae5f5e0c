// The numeric edit's rules, typed into as a user types. Input: decimals (a
// byte), the separators (brazilian when the second byte is odd), then UTF-8
// characters typed one by one; byte 0x01 followed by a byte moves the caret,
// 0x02 followed by two bytes selects.
#include "FuzzTargets.h"

#include "common/NumEditRules.h"
#include "platform/text/FormatSettings.h"

#include <stdexcept>

namespace fuzz {

namespace {

void checkState(const common::NumEditState& s) {
    if (s.selStart < 0 || s.selLength < 0 || s.selStart + s.selLength > s.text.size())
        throw std::logic_error("the caret or the selection left the text");
}

}  // namespace

std::string numedit(std::string_view input) {
    if (input.size() < 2)
        return "too short";
    text::setFormatSettings(input[1] & 1 ? text::FormatSettings::brazilian() : text::FormatSettings());
    const common::NumEditRules rules(static_cast<unsigned char>(input[0]) % 12);
    common::NumEditState state;
    const QString typed = QString::fromUtf8(input.data() + 2, static_cast<qsizetype>(input.size() - 2));
    int beeps = 0;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed[i];
        const auto length = static_cast<int>(state.text.size());
        if (c == QChar(1) && i + 1 < typed.size()) {
            state.setCaret(typed[++i].unicode() % (length + 1));
        } else if (c == QChar(2) && i + 2 < typed.size()) {
            const int start = typed[++i].unicode() % (length + 1);
            state.selStart = start;
            state.selLength = typed[++i].unicode() % (length - start + 1);
        } else if (rules.type(c, state).beep) {
            ++beeps;
        }
        checkState(state);
    }
    const double value = common::NumEditRules::TextoParaValor(state.text);
    return state.text.toStdString() + " | " + rules.fixedText(value).toStdString() + " | " +
           rules.groupedText(value).toStdString() + " | " + std::to_string(beeps) + " beeps" +
           (common::NumEditRules::ValorNaFaixa(value, -1000, 1000) ? " | in range" : "");
}

}  // namespace fuzz
