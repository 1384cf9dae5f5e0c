#include "pricing/ui/grid/GridDelegate.h"

#include "platform/text/Numbers.h"
#include "pricing/ui/grid/GroupingProxyModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

namespace pricing::ui {

GridDelegate::GridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

CellColors GridDelegate::colorsFor(const QModelIndex& index) const {
    if (colorRule_)
        return colorRule_(index);
    return {index.row() % 2 ? colors_.oddRow : colors_.evenRow, colors_.text};
}

bool GridDelegate::isChecked(const QModelIndex& index) {
    bool ok = false;
    const double v = index.data(Qt::EditRole).toDouble(&ok);
    return ok && v == 1;
}

int GridDelegate::rowHeight() const { return QFontMetrics(QApplication::font()).height() + 6; }

QRect GridDelegate::checkRect(const QStyleOptionViewItem& option) const {
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionButton probe;
    const QRect box = style->subElementRect(QStyle::SE_CheckBoxIndicator, &probe, option.widget);
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, box.size(), option.rect);
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    painter->save();

    if (index.data(GroupingProxyModel::IsGroupRole).toBool()) {
        const bool selected = opt.state & QStyle::State_Selected;
        painter->fillRect(opt.rect, selected ? colors_.selectionBackground : colors_.groupRow);
        const QString caption = index.data(Qt::DisplayRole).toString();
        if (!caption.isEmpty()) {
            QFont f = opt.font;
            f.setBold(true);
            painter->setFont(f);
            painter->setPen(selected ? colors_.selectionText : colors_.text);
            painter->drawText(opt.rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
        }
        painter->restore();
        return;
    }

    const CellColors colors = colorsFor(index);
    painter->fillRect(opt.rect, colors.background);
    if (isCheckColumn(index.column())) {
        QStyleOptionButton box;
        box.rect = checkRect(opt);
        box.state = QStyle::State_Enabled | (isChecked(index) ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, opt.widget);
    } else {
        painter->setPen(colors.text);
        painter->setFont(opt.font);
        const Qt::Alignment align = opt.displayAlignment & Qt::AlignHorizontal_Mask;
        const QRect textRect = opt.rect.adjusted(3, 0, -3, 0);
        painter->drawText(textRect, align | Qt::AlignVCenter,
                          opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width()));
    }
    if (opt.state & QStyle::State_HasFocus) {
        QPen pen(colors.text);
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(opt.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int width = isCheckColumn(index.column()) ? 22 : opt.fontMetrics.horizontalAdvance(opt.text) + 8;
    return QSize(width, rowHeight());
}

void GridDelegate::toggle(QAbstractItemModel* model, const QModelIndex& index) const {
    model->setData(index, isChecked(index) ? 0.0 : 1.0, Qt::EditRole);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    if (!isCheckColumn(index.column()) || !(index.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !option.rect.contains(me->position().toPoint()))
            return false;
        toggle(model, index);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        return true;   // the release already toggled
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() != Qt::Key_Space && ke->key() != Qt::Key_Select)
            return false;
        toggle(model, index);
        return true;
    }
    default:
        return false;
    }
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (isCheckColumn(index.column()))
        return nullptr;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setAlignment(opt.displayAlignment & Qt::AlignHorizontal_Mask);
    // Only what a number is written with goes in; a letter is refused as it is typed.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+]?[0-9.,]*")), edit));
    return edit;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return;
    const QVariant v = index.data(Qt::EditRole);
    bool ok = false;
    const double d = v.toDouble(&ok);
    edit->setText(v.isNull() || !ok ? QString() : QString::fromStdString(text::formatNumber(d)));
    edit->selectAll();
}

std::optional<QVariant> GridDelegate::parseTypedNumber(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return QVariant();
    if (auto n = text::parseTypedNumber(t.toStdString()))
        return QVariant(*n);
    return std::nullopt;
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return;
    const QVariant current = index.data(Qt::EditRole);
    const QString shown = current.isNull() ? QString() : QString::fromStdString(text::formatNumber(current.toDouble()));
    if (edit->text() == shown)
        return;   // left without a change: nothing is written
    if (auto v = parseTypedNumber(edit->text()))
        model->setData(index, *v, Qt::EditRole);
    else
        QApplication::beep();   // the cell keeps its value: the user sees the entry refused
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

bool GridDelegate::eventFilter(QObject* editor, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool leaves = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
                            key == Qt::Key_Backtab;
        // A text that is no number (1.2.3) keeps the editor open, marked, until
        // it is corrected or the edit is abandoned with Esc.
        if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && leaves && !parseTypedNumber(edit->text())) {
            QApplication::beep();
            edit->setStyleSheet(QStringLiteral("background: #FFC0C0;"));
            edit->setToolTip(QStringLiteral("Número inválido"));
            return true;
        }
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
            isSignalConnected(QMetaMethod::fromSignal(&GridDelegate::tabPressed))) {
            const auto* ke = static_cast<QKeyEvent*>(event);
            auto* w = qobject_cast<QWidget*>(editor);
            emit commitData(w);
            emit closeEditor(w, QAbstractItemDelegate::NoHint);
            emit tabPressed(key == Qt::Key_Tab && !(ke->modifiers() & Qt::ShiftModifier),
                            ke->modifiers() & Qt::ControlModifier);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto* w = qobject_cast<QWidget*>(editor);
            emit commitData(w);
            emit closeEditor(w, QAbstractItemDelegate::EditNextItem);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

}  // namespace pricing::ui
