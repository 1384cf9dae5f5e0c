#include "common/NumEditRules.h"

#include "platform/text/FormatSettings.h"
#include "platform/text/Numbers.h"
#include "platform/text/Rounding.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace common {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

void NumEditState::setCaret(int position) {
    selStart = std::clamp(position, 0, static_cast<int>(text.size()));
    selLength = 0;
}

void NumEditRules::setDecimals(int decimals) { decimals_ = std::clamp(decimals, 0, 255); }

QChar NumEditRules::decimalSeparator() { return QChar(text::formatSettings().decimalSeparator); }
QChar NumEditRules::thousandSeparator() { return QChar(text::formatSettings().thousandSeparator); }

double NumEditRules::TextoParaValor(const QString& text) { return text::numberFromEditText(text.toStdString()); }

QString NumEditRules::fixedText(double value) const {
    return QString::fromStdString(text::formatFixed(text::roundDecimal(value, decimals_), decimals_, false));
}

QString NumEditRules::groupedText(double value) const {
    return QString::fromStdString(text::formatFixed(text::roundDecimal(value, decimals_), decimals_, true));
}

bool NumEditRules::FiltraTecla(QChar& key, const NumEditState& state, bool& beep) const {
    const QChar dec = decimalSeparator();
    const QChar group = thousandSeparator();
    // Of '.' and ',', the one that is not the locale's thousands separator is
    // its decimal point; the thousands separator stays what it is, so that
    // "1.234,5" is typed as written in Brazil and "12.5" still reads 12.5.
    if ((key == u',' || key == u'.') && key != group)
        key = dec;
    const bool accepted = isDigit(key) || key == u'-' || key == u',' || key == u'.' || key == dec ||
                          key == keys::Backspace || key == keys::Copy || key == keys::Paste ||
                          key == keys::Cut;
    if (!accepted) {
        beep = true;
        return false;
    }
    // Nothing goes in front of the minus sign.
    if (key != u'-' && state.selStart == 0 && !state.hasSelection() && TextoParaValor(state.text) < 0) {
        beep = true;
        return false;
    }
    if (key == dec && decimals_ == 0) {
        beep = true;
        return false;
    }
    // Whole numbers here are codes, never grouped; and nothing groups the
    // digits after the decimal separator.
    if (key == group &&
        (decimals_ == 0 || state.text.left(state.selStart).contains(dec))) {
        beep = true;
        return false;
    }
    return true;
}

bool NumEditRules::TrocaSinal(QChar key, NumEditState& state) const {
    if (key != u'-' || state.allSelected())
        return true;   // a '-' typed over the whole text replaces it
    const int caret = state.selStart;
    const int before = static_cast<int>(state.text.size());
    const double value = TextoParaValor(state.text);
    if (value > 0)
        state.text.prepend(u'-');
    else if (value < 0)
        state.text.remove(0, 1);
    state.setCaret(caret + static_cast<int>(state.text.size()) - before);
    return false;
}

bool NumEditRules::TrataSeparadorDecimal(QChar key, NumEditState& state) const {
    if (key != decimalSeparator())
        return true;
    if (state.allSelected())
        return true;
    const int existing = static_cast<int>(state.text.indexOf(decimalSeparator()));
    if (existing >= 0) {
        state.setCaret(existing + 1);
        return false;
    }
    // Thousands separators typed after the caret would stand among the
    // decimals: they go.
    const int caret = state.selStart;
    if (!state.hasSelection()) {
        state.text = state.text.left(caret) + state.text.mid(caret).remove(thousandSeparator());
        state.setCaret(caret);
    }
    if (state.selStart + decimals_ < state.text.size()) {
        state.text.truncate(caret + decimals_);
        state.setCaret(caret);
    }
    return true;
}

bool NumEditRules::LimitaDecimais(QChar key, NumEditState& state, bool& beep) const {
    // Copy and cut insert nothing, so they must not push a decimal out.
    if (key == keys::Copy || key == keys::Cut)
        return true;
    const int separator = static_cast<int>(state.text.indexOf(decimalSeparator()));
    if (separator < 0 || state.hasSelection() || state.selStart <= separator)
        return true;
    const int length = static_cast<int>(state.text.size());
    if (length - separator - 1 < decimals_)
        return true;
    if (state.selStart < length) {
        const int caret = state.selStart;
        state.text.chop(1);
        state.setCaret(caret);
        return true;
    }
    if (key == keys::Backspace)
        return true;
    beep = true;
    return false;
}

KeyOutcome NumEditRules::handleKey(QChar key, NumEditState& state) const {
    bool beep = false;
    if (!FiltraTecla(key, state, beep))
        return {QChar(), beep};
    if (!TrocaSinal(key, state))
        return {};
    if (!TrataSeparadorDecimal(key, state))
        return {};
    if (!LimitaDecimais(key, state, beep))
        return {QChar(), beep};
    return {key, false};
}

KeyOutcome NumEditRules::type(QChar key, NumEditState& state) const {
    const KeyOutcome outcome = handleKey(key, state);
    if (outcome.cancelled())
        return outcome;
    const QChar k = outcome.key;
    if (k == keys::Copy || k == keys::Paste)
        return outcome;
    if (state.hasSelection()) {
        state.text.remove(state.selStart, state.selLength);
        state.selLength = 0;
        if (k == keys::Backspace || k == keys::Cut)
            return outcome;
    } else if (k == keys::Backspace) {
        if (state.selStart > 0) {
            state.text.remove(state.selStart - 1, 1);
            --state.selStart;
        }
        return outcome;
    } else if (k == keys::Cut) {
        return outcome;
    }
    state.text.insert(state.selStart, k);
    ++state.selStart;
    return outcome;
}

bool NumEditRules::ValorNaFaixa(double value, double minValue, double maxValue) {
    if (maxValue == 0 && minValue == 0)
        return true;
    return minValue <= value && value <= maxValue;
}

}  // namespace common
