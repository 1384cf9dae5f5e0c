#include "common/NumEditRules.h"

#include "platform/text/FormatSettings.h"
#include "platform/text/Numbers.h"
#include "platform/text/Rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace common {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

double readInvariant(const std::string& s) {
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec == std::errc::result_out_of_range)
        return HUGE_VAL;
    return v;
}

}  // namespace

void NumEditState::setCaret(int position) {
    selStart = std::clamp(position, 0, static_cast<int>(text.size()));
    selLength = 0;
}

void NumEditRules::setDecimals(int decimals) { decimals_ = std::clamp(decimals, 0, 255); }

QChar NumEditRules::decimalSeparator() { return QChar(text::formatSettings().decimalSeparator); }
QChar NumEditRules::thousandSeparator() { return QChar(text::formatSettings().thousandSeparator); }

double NumEditRules::TextoParaValor(const QString& text) {
    const QChar dec = decimalSeparator();
    std::string collected = "0";
    bool separatorSeen = false;
    for (const QChar c : text) {
        if (isDigit(c)) {
            collected += static_cast<char>(c.unicode());
        } else if (c == dec && !separatorSeen) {
            collected += '.';
            separatorSeen = true;
        }
    }
    const bool negative = collected != "0" && text.startsWith(u'-');
    if (collected.back() == '.')
        collected += '0';   // "12," reads as 12
    const double value = readInvariant(collected);
    return negative ? -value : value;
}

QString NumEditRules::fixedText(double value) const {
    return QString::fromStdString(text::formatFixed(text::roundDecimal(value, decimals_), decimals_, false));
}

QString NumEditRules::groupedText(double value) const {
    return QString::fromStdString(text::formatFixed(text::roundDecimal(value, decimals_), decimals_, true));
}

bool NumEditRules::FiltraTecla(QChar& key, const NumEditState& state, bool& beep) const {
    const QChar dec = decimalSeparator();
    if (key == u',' || key == u'.')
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
    if (state.selStart + decimals_ < state.text.size()) {
        const int caret = state.selStart;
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
