#pragma once
// The rules of the numeric edit, apart from any widget: reading the value out
// of the text, the fixed and grouped notations, the filtering of each typed
// character and the range check. They work on the text, the caret and the
// selection only, so the widget (TNumEdit) just hands its state in and
// applies what comes back.
//
// Separators are those of text::formatSettings() at the moment of the call.
#include <QChar>
#include <QString>

namespace common {

// The edit's text with its caret and selection, counted in characters as the
// edit counts them. The caret is the start of the selection (selStart); with
// selLength 0 nothing is selected.
struct NumEditState {
    QString text;
    int selStart = 0;
    int selLength = 0;

    bool hasSelection() const { return selLength > 0; }
    // The whole of a non-empty text is selected.
    bool allSelected() const { return !text.isEmpty() && selLength >= text.size(); }
    // Moves the caret and drops the selection.
    void setCaret(int position);
};

// Characters that reach the key handling besides the printable ones.
namespace keys {
inline constexpr QChar Backspace{u'\b'};
inline constexpr QChar Copy{char16_t(0x03)};    // Ctrl+C
inline constexpr QChar Paste{char16_t(0x16)};   // Ctrl+V
inline constexpr QChar Cut{char16_t(0x18)};     // Ctrl+X
}  // namespace keys

// What the key handling leaves of a typed character.
struct KeyOutcome {
    QChar key;          // the character the edit inserts; null when cancelled
    bool beep = false;  // a refusal the user hears
    bool cancelled() const { return key.isNull(); }
};

class NumEditRules {
public:
    explicit NumEditRules(int decimals = 2) { setDecimals(decimals); }

    // Digits after the decimal separator, 0 to 255.
    int decimals() const { return decimals_; }
    void setDecimals(int decimals);

    // Text to number: the digits and the first decimal separator of the text,
    // negated when the text starts with '-'. Anything else is skipped, so no
    // text is ever an error.
    static double TextoParaValor(const QString& text);

    // `value` rounded to decimals() places (halves away from zero, on the
    // decimal value the user sees), without grouping ("-1234,50") or with the
    // locale's thousands separator ("-1.234,50").
    QString fixedText(double value) const;
    QString groupedText(double value) const;

    // The key handling of one typed character: FiltraTecla, TrocaSinal,
    // TrataSeparadorDecimal and LimitaDecimais in that order. The steps may
    // rewrite `state` (sign change, moved caret, dropped digits) even when the
    // character ends up cancelled.
    KeyOutcome handleKey(QChar key, NumEditState& state) const;

    // The single steps; each returns false when it cancels the character.
    bool FiltraTecla(QChar& key, const NumEditState& state, bool& beep) const;
    bool TrocaSinal(QChar key, NumEditState& state) const;
    bool TrataSeparadorDecimal(QChar key, NumEditState& state) const;
    bool LimitaDecimais(QChar key, NumEditState& state, bool& beep) const;

    // The key handling followed by what a plain edit does with the character
    // that remains (replace the selection by it; Backspace deletes the
    // selection or the character before the caret; copy and cut insert
    // nothing). The clipboard is not touched: a paste inserts nothing here.
    // Returns the outcome of the key handling.
    KeyOutcome type(QChar key, NumEditState& state) const;

    // Both bounds 0: no range. Otherwise minValue <= value <= maxValue.
    static bool ValorNaFaixa(double value, double minValue, double maxValue);

    static QChar decimalSeparator();
    static QChar thousandSeparator();

private:
    int decimals_ = 2;
};

}  // namespace common
