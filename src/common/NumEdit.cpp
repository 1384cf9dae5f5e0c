#include "common/NumEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace common {

namespace {

// The character a key press types, as the native edit of the original
// platform receives it: printable characters, Backspace and Ctrl+letter as a
// control character (Ctrl+C is 0x03). A null QChar for keys that type nothing
// here (navigation, Delete, Enter, Tab, Esc, function keys): those go to the
// edit unfiltered, and Enter and Esc on to the window.
QChar typedCharacter(const QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (key == Qt::Key_Backspace)
        return keys::Backspace;
    if (mods & Qt::AltModifier)
        return {};
    if (mods & Qt::ControlModifier) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(char16_t(key - Qt::Key_A + 1));
        return {};
    }
    const QString t = event->text();
    if (t.isEmpty())
        return {};
    const QChar c = t.front();
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return {};
    return c;
}

bool isWindowSwitch(const QFocusEvent* event) {
    return event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
}

// QLineEdit keeps this much room on each side of its text.
constexpr int kHorizontalMargin = 2;

}  // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent), rules_(2) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

double TNumEdit::Value() const { return NumEditRules::TextoParaValor(text()); }

void TNumEdit::SetValue(double value) {
    setText(rules_.fixedText(value));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::SetDecimals(int decimals) {
    rules_.setDecimals(decimals);
    setText(rules_.fixedText(Value()));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::SetShowSeparator(bool show) {
    if (show == showSeparator_)
        return;
    showSeparator_ = show;
    update();
}

void TNumEdit::SetAlignment(Qt::Alignment a) {
    a &= Qt::AlignHorizontal_Mask;
    if (a == Alignment())
        return;
    setAlignment(a | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::SetSuffix(const QString& suffix) {
    suffix_ = suffix;
    update();
}

QString TNumEdit::TextoExibido() const {
    return showSeparator_ ? rules_.groupedText(Value()) : rules_.fixedText(Value());
}

NumEditState TNumEdit::state() const {
    NumEditState s;
    s.text = text();
    if (hasSelectedText()) {
        s.selStart = selectionStart();
        s.selLength = selectionLength();
    } else {
        s.selStart = cursorPosition();
    }
    return s;
}

void TNumEdit::applyState(const NumEditState& s) {
    if (s.text != text())
        setText(s.text);
    if (s.selLength > 0)
        setSelection(s.selStart, s.selLength);
    else
        setCursorPosition(s.selStart);
}

bool TNumEdit::fitsVisibleWidth(const QString& candidate) const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    return fontMetrics().horizontalAdvance(candidate) <= contents.width() - 2 * kHorizontalMargin - 1;
}

void TNumEdit::insertTyped(QChar key) {
    if (key == keys::Backspace) {
        backspace();
    } else if (key == keys::Copy) {
        copy();
    } else if (key == keys::Paste) {
        paste();
    } else if (key == keys::Cut) {
        cut();
    } else {
        // The edit does not scroll: typing stops at the visible width.
        const NumEditState s = state();
        QString next = s.text;
        next.replace(s.selStart, s.selLength, key);
        if (!fitsVisibleWidth(next)) {
            QApplication::beep();
            return;
        }
        insert(QString(key));
    }
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    emit keyDown(event->key(), event->modifiers());
    QChar key = typedCharacter(event);
    if (key.isNull() || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (OnKeyPress) {
        OnKeyPress(key);
        if (key.isNull())
            return;
    }
    NumEditState s = state();
    const KeyOutcome outcome = rules_.handleKey(key, s);
    applyState(s);
    if (outcome.cancelled()) {
        if (outcome.beep)
            QApplication::beep();
        return;
    }
    insertTyped(outcome.key);
}

bool TNumEdit::ValorNaFaixa() {
    if (NumEditRules::ValorNaFaixa(Value(), minValue_, maxValue_))
        return true;
    if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::outOfRange)))
        emit outOfRange(this);
    else
        QApplication::beep();
    selectAll();
    return false;
}

void TNumEdit::focusInEvent(QFocusEvent* event) {
    if (entered_) {
        // Back from another window, or the focus retaken after a value out
        // of range: no new entry.
        QLineEdit::focusInEvent(event);
        if (!isWindowSwitch(event))
            selectAll();
        update();
        return;
    }
    setText(rules_.fixedText(Value()));
    QLineEdit::focusInEvent(event);
    entered_ = true;
    emit entered();
    selectAll();
    selectAllOnRelease_ = event->reason() == Qt::MouseFocusReason;
    update();
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
    if (isWindowSwitch(event) || !entered_) {
        QLineEdit::focusOutEvent(event);
        update();
        return;
    }
    if (!ValorNaFaixa()) {
        QLineEdit::focusOutEvent(event);
        setFocus(Qt::OtherFocusReason);
        selectAll();
        return;
    }
    entered_ = false;
    selectAllOnRelease_ = false;
    QLineEdit::focusOutEvent(event);
    update();
    emit exited();
}

void TNumEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    // The click that entered the control selects the whole text.
    if (selectAllOnRelease_) {
        selectAllOnRelease_ = false;
        selectAll();
    }
}

void TNumEdit::paintEvent(QPaintEvent* event) {
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    QRect area =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    area.adjust(kHorizontalMargin, 0, -kHorizontalMargin, 0);
    painter.setClipRect(area);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(area, static_cast<int>(Alignment() | Qt::AlignVCenter), TextoExibido() + suffix_);
}

}  // namespace common
