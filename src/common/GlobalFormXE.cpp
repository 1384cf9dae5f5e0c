#include "common/GlobalFormXE.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace common {

namespace {

constexpr int kStripHeight = 37;
constexpr int kTopMargin = 5;
constexpr int kButtonWidth = 65;
constexpr int kButtonHeight = 26;

void paintWhite(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QFont classicFont(int pointSize, bool bold = false) {
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                   QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

// The next visible column after `column`, wrapping to the first.
int nextVisibleColumn(const QTableView& grid, int column) {
    const int count = grid.model() ? grid.model()->columnCount(grid.rootIndex()) : 0;
    for (int step = 1; step <= count; ++step) {
        const int c = (column + step) % count;
        if (!grid.isColumnHidden(c))
            return c;
    }
    return column;
}

}  // namespace

TCF_Global_FormXE::TCF_Global_FormXE(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("CF_Global_FormXE"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setFont(classicFont(8));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setFixedHeight(kStripHeight);
    paintWhite(Panel_ToolBar);
    auto* strip = new QVBoxLayout(Panel_ToolBar);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);

    Panel_TopToolBar = new QWidget(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(kTopMargin);
    paintWhite(Panel_TopToolBar);
    strip->addWidget(Panel_TopToolBar);

    ToolBar1 = new QWidget(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    paintWhite(ToolBar1);
    toolLayout_ = new QHBoxLayout(ToolBar1);
    toolLayout_->setContentsMargins(0, 0, 0, 0);
    toolLayout_->setSpacing(0);
    toolLayout_->addStretch(1);
    strip->addWidget(ToolBar1);
    Template_Separator1 = addToolSeparator("Template_Separator1");

    strip->addStretch(1);
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    strip->addWidget(Bevel_Panel);
    outer->addWidget(Panel_ToolBar);

    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    outer->addWidget(ClientArea, 1);

    // Key preview: the window sees every key of its controls first.
    qApp->installEventFilter(this);
}

QToolButton* TCF_Global_FormXE::addToolButton(const char* name, const QString& caption, const QString& hint) {
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(12, 12));
    b->setFixedSize(kButtonWidth, kButtonHeight);
    b->setFont(classicFont(8, true));
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128));   // navy
    b->setPalette(p);
    toolLayout_->insertWidget(toolCount_++, b);
    return b;
}

QFrame* TCF_Global_FormXE::addToolSeparator(const char* name) {
    auto* s = new QFrame(ToolBar1);
    s->setObjectName(QString::fromLatin1(name));
    s->setFrameShape(QFrame::VLine);
    s->setFrameShadow(QFrame::Sunken);
    s->setFixedSize(8, kButtonHeight);
    toolLayout_->insertWidget(toolCount_++, s);
    return s;
}

void TCF_Global_FormXE::addToolBarRightWidget(QWidget* widget) {
    widget->setParent(ToolBar1);
    toolLayout_->addWidget(widget);
}

void TCF_Global_FormXE::SetFlagField(TDataSetFields& DataSet, const std::vector<std::string>& Field,
                                     UpdateFlags Flags) {
    for (const std::string& name : Field) {
        TFieldFlags& f = DataSet.FieldByName(name);
        f.ProviderFlags = Flags;
        f.Required = false;
    }
}

void TCF_Global_FormXE::SetFlagKey(TDataSetFields& DataSet, const std::vector<std::string>& Keys) {
    for (TFieldFlags& f : DataSet.Fields()) {
        if (std::find(Keys.begin(), Keys.end(), f.FieldName) != Keys.end())
            f.ProviderFlags = UpdateFlag::InUpdate | UpdateFlag::InWhere | UpdateFlag::InKey;
        else
            f.ProviderFlags &= ~UpdateFlags(UpdateFlag::InWhere);
    }
}

bool TCF_Global_FormXE::FormKeyPress(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (auto* grid = qobject_cast<QTableView*>(QApplication::focusWidget())) {
        const QModelIndex current = grid->currentIndex();
        if (current.isValid())
            grid->setCurrentIndex(current.sibling(current.row(), nextVisibleColumn(*grid, current.column())));
        return false;
    }
    focusNextChild();
    return true;
}

bool TCF_Global_FormXE::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // The key as first delivered: to the focused control, or to the window
    // itself when nothing in it has the focus. Propagations to the parents
    // come through here again and are left alone.
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (widget != first || widget->window() != this)
        return false;
    return FormKeyPress(static_cast<QKeyEvent*>(event));
}

void TCF_Global_FormXE::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (centred_ || isMaximized())
        return;
    centred_ = true;
    if (const QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

}  // namespace common
