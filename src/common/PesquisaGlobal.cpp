#include "common/PesquisaGlobal.h"

#include "common/FormControls.h"
#include "common/QtMessages.h"
#include "platform/text/Numbers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace common {

TF_PesquisaGlobalXE* F_PesquisaGlobalXE = nullptr;
TF_PesquisaGlobal7* F_PesquisaGlobal7 = nullptr;

namespace {

bool isRowIdColumn(const std::string& name) { return text::upper(name) == "ROWID"; }

bool isEnter(const QKeyEvent* e) {
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
}

}  // namespace

TPesquisaGlobal::TPesquisaGlobal(db::Connection* connection, data::Messages* messages, QWidget* parent)
    : QDialog(parent), connection_(connection), messages_(messages) {
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    cdsMain = new LookupResultModel(this);
    cdsMain->setObjectName(QStringLiteral("cdsMain"));
    buildLayout();
    buildMenus();
    resize(640, 440);
}

void TPesquisaGlobal::buildLayout() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("ToolBar1"));
    QPalette white = toolbar->palette();
    white.setColor(QPalette::Window, Qt::white);
    toolbar->setPalette(white);
    toolbar->setAutoFillBackground(true);
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(4, 3, 4, 3);
    tools->setSpacing(2);
    B_OK = toolButton(toolbar, "B_OK", QStringLiteral("&OK"), QStyle::SP_DialogOkButton);
    B_Cancela = toolButton(toolbar, "B_Cancela", QStringLiteral("&Cancela"), QStyle::SP_DialogCancelButton);
    auto* divider = new QFrame(toolbar);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    B_Localiza = toolButton(toolbar, "B_Localiza", QStringLiteral("&Localizar"), QStyle::SP_FileDialogContentsView);
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    B_Localiza->setEnabled(false);
    tools->addWidget(B_OK);
    tools->addWidget(B_Cancela);
    tools->addWidget(divider);
    tools->addWidget(B_Localiza);
    tools->addStretch(1);
    outer->addWidget(toolbar);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(6, 6, 6, 6);
    auto* inputs = new QGridLayout;
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    for (const std::string& op : lookupOperators())
        ComboBox2->addItem(QString::fromStdString(op));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    inputs->addWidget(ComboBox1, 0, 0);
    inputs->addWidget(ComboBox2, 0, 1);
    inputs->addWidget(Word_Search, 1, 0, 1, 2);
    inputs->setColumnStretch(0, 2);
    inputs->setColumnStretch(1, 1);
    panel->addLayout(inputs, 1);
    auto* options = new QVBoxLayout;
    options->setSpacing(0);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    RadioMaiuscula->setChecked(true);
    options->addWidget(RadioMaiuscula);
    options->addWidget(RadioMinuscula);
    options->addWidget(RadioIdentico);
    panel->addLayout(options);
    outer->addWidget(Panel1);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(cdsMain);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setShowGrid(true);
    DBGrid1->setAlternatingRowColors(false);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setHighlightSections(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    outer->addWidget(DBGrid1, 1);

    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& t) { B_Localiza->setEnabled(!t.isEmpty()); });
    connect(B_OK, &QToolButton::clicked, this, &TPesquisaGlobal::B_OKClick);
    connect(B_Cancela, &QToolButton::clicked, this, &TPesquisaGlobal::B_CancelaClick);
    connect(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            B_OKClick();
    });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TPesquisaGlobal::DBGrid1TitleClick);
    Word_Search->installEventFilter(this);
}

void TPesquisaGlobal::buildMenus() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The keys are handled by keyPressEvent: Enter searches in the search
    // text and confirms elsewhere, which window-wide shortcuts could not tell.
    Pesquisar1 = addMenuItem(PopupMenu1, "Pesquisar1", QStringLiteral("&Localizar"), QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparator();
    OK1 = addMenuItem(PopupMenu1, "OK1", QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    Cancela1 = addMenuItem(PopupMenu1, "Cancela1", QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape));
    connect(Pesquisar1, &QAction::triggered, this, [this] { B_LocalizaClick(); });
    connect(OK1, &QAction::triggered, this, &TPesquisaGlobal::B_OKClick);
    connect(Cancela1, &QAction::triggered, this, &TPesquisaGlobal::B_CancelaClick);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = addMenuItem(PopupMenu2, "Localizar1", QStringLiteral("Localizar"), QKeySequence(Qt::Key_Return));
    connect(Localizar1, &QAction::triggered, this, &TPesquisaGlobal::searchFromText);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(Word_Search->mapToGlobal(p)); });
}

db::Connection& TPesquisaGlobal::connection() {
    if (!connection_)
        throw std::logic_error("lookup dialog without a connection");
    return *connection_;
}

CaseOption TPesquisaGlobal::caseOption() const {
    if (RadioMinuscula->isChecked())
        return CaseOption::Minusculas;
    if (RadioIdentico->isChecked())
        return CaseOption::Identico;
    return CaseOption::Maiusculas;
}

void TPesquisaGlobal::readResult() {
    cdsMain->close();
    cdsMain->setResult(query_.read(connection()));
    const auto& columns = cdsMain->columns();
    int firstShown = -1;
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const bool hidden = isRowIdColumn(columns[static_cast<size_t>(c)]);
        DBGrid1->setColumnHidden(c, hidden);
        if (!hidden && firstShown < 0)
            firstShown = c;
    }
    DBGrid1->resizeColumnsToContents();
    // Sizing to contents fixes the last column too; let it fill the list again.
    DBGrid1->horizontalHeader()->setStretchLastSection(false);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    if (cdsMain->rowCount() > 0 && firstShown >= 0)
        DBGrid1->setCurrentIndex(cdsMain->index(0, firstShown));
}

bool TPesquisaGlobal::readResultShowingErrors() {
    WaitCursor wait;
    try {
        readResult();
        return true;
    } catch (const std::exception& e) {
        wait.restore();
        (messages_ ? *messages_ : QtMessages::instance()).error(e.what());
        return false;
    }
}

void TPesquisaGlobal::fillFieldList(int defaultField) {
    ComboBox1->clear();
    for (const std::string& name : cdsMain->columns())
        ComboBox1->addItem(QString::fromStdString(name));
    if (defaultField >= 1 && defaultField <= ComboBox1->count())
        ComboBox1->setCurrentIndex(defaultField - 1);
    for (int i = ComboBox1->count() - 1; i >= 0; --i)
        if (isRowIdColumn(ComboBox1->itemText(i).toStdString()))
            ComboBox1->removeItem(i);
}

db::Value TPesquisaGlobal::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                pgStyle Style, const std::string& OrderField) {
    cdsMain->close();
    query_.build(SQL, OrderField);
    readResult();
    if (ResultField < 1 || ResultField > cdsMain->columnCount()) {
        cdsMain->close();
        throw std::invalid_argument("ResultField " + std::to_string(ResultField) +
                                    " is not a column of the lookup statement");
    }
    resultField_ = ResultField;
    result_ = {};

    const bool search = Style == pgWordSearch;
    B_Localiza->setVisible(search);
    Panel1->setVisible(search);
    Pesquisar1->setEnabled(search);
    if (search) {
        fillFieldList(DefaultField);
        const int op = DefaultOperator - 1;
        // An operator outside the list presets "Contendo".
        ComboBox2->setCurrentIndex(op >= 0 && op < ComboBox2->count() ? op : 2);
        firstFocus_ = Word_Search;
    } else {
        firstFocus_ = DBGrid1;
    }

    const int code = exec();
    const db::Value chosen = code == QDialog::Accepted ? result_ : db::Value();
    cdsMain->close();
    return chosen;
}

void TPesquisaGlobal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!firstFocus_)
        return;
    firstFocus_->setFocus(Qt::OtherFocusReason);
    if (firstFocus_ == Word_Search)
        Word_Search->selectAll();
}

TPesquisaGlobal::SearchOutcome TPesquisaGlobal::B_LocalizaClick() {
    query_.setSearch(ComboBox1->currentText().toStdString(), caseOption(), ComboBox2->currentText().toStdString(),
                     Word_Search->text().toStdString());
    if (!readResultShowingErrors())
        return SearchOutcome::Failed;
    const int rows = cdsMain->rowCount();
    if (rows == 1) {
        B_OKClick();
        return SearchOutcome::Closed;
    }
    return rows > 1 ? SearchOutcome::SeveralRows : SearchOutcome::NoRows;
}

void TPesquisaGlobal::searchFromText() {
    if (B_LocalizaClick() == SearchOutcome::NoRows)
        DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TPesquisaGlobal::DBGrid1TitleClick(int column) {
    if (column < 0 || column >= cdsMain->columnCount())
        return;
    query_.setOrder(cdsMain->columns()[static_cast<size_t>(column)]);
    readResultShowingErrors();
}

void TPesquisaGlobal::B_OKClick() {
    const QModelIndex current = DBGrid1->currentIndex();
    result_ = current.isValid() ? cdsMain->value(current.row(), resultField_ - 1) : db::Value();
    accept();
}

void TPesquisaGlobal::B_CancelaClick() {
    result_ = {};
    reject();
}

void TPesquisaGlobal::keyPressEvent(QKeyEvent* event) {
    if (isEnter(event)) {
        OK1->trigger();
    } else if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Cancela1->trigger();
    } else if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        Pesquisar1->trigger();   // does nothing while disabled (pgSingle)
    } else {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool TPesquisaGlobal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Word_Search && event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) {
        Localizar1->trigger();
        return true;
    }
    // Down from the search text goes into the results, on the current row
    // (the first when none is), where Enter confirms it.
    if (watched == Word_Search && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        if (cdsMain->rowCount() > 0) {
            if (!DBGrid1->currentIndex().isValid())
                for (int c = 0; c < cdsMain->columnCount(); ++c)
                    if (!DBGrid1->isColumnHidden(c)) {
                        DBGrid1->setCurrentIndex(cdsMain->index(0, c));
                        break;
                    }
            DBGrid1->setFocus(Qt::TabFocusReason);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CreateLookupDialogs(db::Connection& connection, data::Messages& messages) {
    if (!F_PesquisaGlobalXE) {
        F_PesquisaGlobalXE = new TF_PesquisaGlobalXE(&connection, &messages);
        F_PesquisaGlobalXE->setObjectName(QStringLiteral("F_PesquisaGlobalXE"));
    }
    if (!F_PesquisaGlobal7) {
        F_PesquisaGlobal7 = new TF_PesquisaGlobal7(&connection, &messages);
        F_PesquisaGlobal7->setObjectName(QStringLiteral("F_PesquisaGlobal7"));
    }
}

void DestroyLookupDialogs() {
    delete F_PesquisaGlobalXE;
    F_PesquisaGlobalXE = nullptr;
    delete F_PesquisaGlobal7;
    F_PesquisaGlobal7 = nullptr;
}

}  // namespace common
