#pragma once
// TNumEdit: a single-line edit for numbers. While focused it edits a plain
// number text (digits, a leading minus, one decimal separator, at most
// Decimals() digits after it) and filters every typed character through
// NumEditRules; while not focused it paints Value() formatted, grouped when
// ShowSeparator() is set. Value() is always read from the text.
//
// Signals:
//  - entered(): the control was entered (after its text was normalised).
//  - exited(): the control was left with a value in range. Leaving it with a
//    value out of range emits outOfRange() (or beeps when nothing is
//    connected to it), selects the whole text and keeps the focus; exited()
//    is then not emitted. A change of active window is neither an entry nor
//    an exit.
//  - outOfRange(TNumEdit*): see exited().
//  - keyDown(int key, Qt::KeyboardModifiers): every key press, before the
//    edit handles it.
// Setters: SetValue() and SetDecimals() rewrite the text, so QLineEdit emits
// textChanged() (never textEdited()); SetMinValue(), SetMaxValue(),
// SetShowSeparator() and SetAlignment() emit nothing.
#include "common/NumEditRules.h"

#include <QLineEdit>

#include <functional>

namespace common {

class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE SetValue)
    Q_PROPERTY(int Decimals READ Decimals WRITE SetDecimals)
    Q_PROPERTY(double MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE SetShowSeparator)

public:
    explicit TNumEdit(QWidget* parent = nullptr);

    // The text read as a number (NumEditRules::TextoParaValor).
    double Value() const;
    // Writes `value` in fixed notation; selects all when focused. No range check.
    void SetValue(double value);

    int Decimals() const { return rules_.decimals(); }   // 0 to 255, default 2
    void SetDecimals(int decimals);

    double MinValue() const { return minValue_; }
    void SetMinValue(double v) { minValue_ = v; }
    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double v) { maxValue_ = v; }

    bool ShowSeparator() const { return showSeparator_; }   // default true
    void SetShowSeparator(bool show);

    // Left, right (the default) or centre, while editing and when painted.
    Qt::Alignment Alignment() const { return alignment() & Qt::AlignHorizontal_Mask; }
    void SetAlignment(Qt::Alignment alignment);

    // The text painted while the control is not focused.
    QString TextoExibido() const;

    // Painted after the value while the control is not focused (" %"); never
    // part of the text nor of Value(). Empty by default.
    QString Suffix() const { return suffix_; }
    void SetSuffix(const QString& suffix);

    // Called first for every typed character; may change it or cancel it
    // (set it to a null QChar).
    std::function<void(QChar& key)> OnKeyPress;

signals:
    void entered();
    void exited();
    void outOfRange(common::TNumEdit* sender);
    void keyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    NumEditState state() const;
    void applyState(const NumEditState& s);
    void insertTyped(QChar key);
    bool fitsVisibleWidth(const QString& text) const;
    bool ValorNaFaixa();

    NumEditRules rules_;
    double minValue_ = 0;
    double maxValue_ = 0;
    bool showSeparator_ = true;
    QString suffix_;
    bool entered_ = false;           // entered and not yet left
    bool selectAllOnRelease_ = false;
};

}  // namespace common
