#include "common/EntryGridXE.h"

#include "common/FormControls.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace common {

namespace {

// The button's own setting, whatever the state of the window around it.
bool ownEnabled(const QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); }

}  // namespace

TCF_EntryGridXE::TCF_EntryGridXE(db::Connection& connection, QWidget* parent)
    : TCF_Global_FormXE(parent), MainTable(connection) {
    setObjectName(QStringLiteral("CF_EntryGridXE"));
    setWindowTitle(QStringLiteral("CF_EntryGridXE"));
    resize(852, 466);

    QStyle* st = style();
    btnNovo = addToolButton("btnNovo", QStringLiteral("&Novo"), QStringLiteral("Cria um novo registro"));
    btnNovo->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    btnAltera = addToolButton("btnAltera", QStringLiteral("&Altera"), QStringLiteral("Altera o registro corrente"));
    btnAltera->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnExclui = addToolButton("btnExclui", QStringLiteral("&Exclui"), QStringLiteral("Exclui o registro corrente"));
    btnExclui->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    Template_Separator2 = addToolSeparator("Template_Separator2");
    btnLocaliza = addToolButton("btnLocaliza", QStringLiteral("&Localiza"), QStringLiteral("Localiza um registro"));
    btnLocaliza->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    btnPesquisa = addToolButton("btnPesquisa", QStringLiteral("&Pesquisa"), QStringLiteral("Localiza um registro"));
    btnPesquisa->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    btnPesquisa->hide();
    btnFiltro = addToolButton("btnFiltro", QStringLiteral("&Filtro"), QStringLiteral("Filtra os dados"));
    btnFiltro->setIcon(st->standardIcon(QStyle::SP_FileDialogListView));
    btnImprime = addToolButton("btnImprime", QStringLiteral("&Imprime"),
                               QStringLiteral("Imprime relatório de conferência"));
    btnImprime->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    Template_Separator3 = addToolSeparator("Template_Separator3");
    btnSair = addToolButton("btnSair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    btnSair->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    connect(btnSair, &QToolButton::clicked, this, &TCF_EntryGridXE::btnSairClick);

    cxButton1 = new QToolButton;
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setAutoRaise(true);
    addToolBarRightWidget(cxButton1);
    cxButton1->hide();

    Main_PopupMenu = new QMenu(this);
    Main_PopupMenu->setObjectName(QStringLiteral("Main_PopupMenu"));
    Novo1 = addMenuItem(Main_PopupMenu, "Novo1", QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Altera1 = addMenuItem(Main_PopupMenu, "Altera1", QStringLiteral("&Altera"), QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = addMenuItem(Main_PopupMenu, "Exclui1", QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    Main_PopupMenu->addSeparator();
    Localizar = addMenuItem(Main_PopupMenu, "Localizar", QStringLiteral("Localizar"), QKeySequence(Qt::Key_F9));
    LimparFiltro = addMenuItem(Main_PopupMenu, "LimparFiltro", QStringLiteral("Limpar Filtro"), QKeySequence(Qt::Key_F10));
    Main_PopupMenu->addSeparator();
    Imprime1 = addMenuItem(Main_PopupMenu, "Imprime1", QStringLiteral("&Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    Main_PopupMenu->addSeparator();
    Sair1 = addMenuItem(Main_PopupMenu, "Sair1", QStringLiteral("&Sair"), QKeySequence(Qt::CTRL | Qt::Key_F4));

    FormCreate();
}

void TCF_EntryGridXE::FormCreate() {
    Localizar->setVisible(false);
    LimparFiltro->setVisible(false);
}

void TCF_EntryGridXE::OpenMainTable() {
    MainTable.open();
    MainTableAfterOpen();
}

void TCF_EntryGridXE::MainTableAfterOpen() { AtualizaBotoes(); }
void TCF_EntryGridXE::MainTableAfterPost() { AtualizaBotoes(); }
void TCF_EntryGridXE::MainTableAfterDelete() { AtualizaBotoes(); }

void TCF_EntryGridXE::AtualizaBotoes() {
    btnNovo->setEnabled(!notInsert);
    const bool hasRow = !MainTable.isEmpty();
    if (hasRow) {
        if (!btnAltera->isHidden())
            btnAltera->setEnabled(true);
        if (!btnImprime->isHidden())
            btnImprime->setEnabled(true);
        if (!btnExclui->isHidden() && !notDelete)
            btnExclui->setEnabled(true);
    } else {
        for (QToolButton* b : {btnAltera, btnExclui, btnImprime})
            if (!b->isHidden())
                b->setEnabled(false);
    }
    Novo1->setEnabled(ownEnabled(btnNovo));
    Altera1->setEnabled(ownEnabled(btnAltera));
    Exclui1->setEnabled(ownEnabled(btnExclui));
    Imprime1->setEnabled(ownEnabled(btnImprime));
}

void TCF_EntryGridXE::btnSairClick() { close(); }

}  // namespace common
