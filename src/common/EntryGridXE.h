#pragma once
// TCF_EntryGridXE: the entry screen base. The standard entry toolbar, the
// screen's main statement MainTable on the main connection, and the rule
// that enables the toolbar from MainTable's state (AtualizaBotoes), run
// after MainTable opens, after a post and after a delete.
#include "common/GlobalFormXE.h"
#include "platform/db/Statement.h"

class QAction;
class QMenu;

namespace common {

class TCF_EntryGridXE : public TCF_Global_FormXE {
    Q_OBJECT

public:
    explicit TCF_EntryGridXE(db::Connection& connection, QWidget* parent = nullptr);

    // btnNovo enabled exactly when notInsert is false. With a current row in
    // MainTable: visible btnAltera and btnImprime enabled, a visible
    // btnExclui enabled unless notDelete (then left as it was). Empty:
    // visible btnAltera, btnExclui, btnImprime disabled. Hidden buttons keep
    // their state. The popup items follow their buttons.
    void AtualizaBotoes();

    // Opens MainTable and runs MainTableAfterOpen.
    void OpenMainTable();

    QToolButton* btnNovo = nullptr;
    QToolButton* btnAltera = nullptr;
    QToolButton* btnExclui = nullptr;
    QFrame* Template_Separator2 = nullptr;
    QToolButton* btnLocaliza = nullptr;
    QToolButton* btnPesquisa = nullptr;   // hidden
    QToolButton* btnFiltro = nullptr;
    QToolButton* btnImprime = nullptr;
    QFrame* Template_Separator3 = nullptr;
    QToolButton* btnSair = nullptr;
    QToolButton* cxButton1 = nullptr;     // right end of the strip, hidden

    db::Statement MainTable;

    // Nothing opens this menu and its items have no action; their shortcuts
    // are shown only.
    QMenu* Main_PopupMenu = nullptr;
    QAction* Novo1 = nullptr;
    QAction* Altera1 = nullptr;
    QAction* Exclui1 = nullptr;
    QAction* Localizar = nullptr;
    QAction* LimparFiltro = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* Sair1 = nullptr;

    bool notInsert = false;
    bool notUpdate = false;   // read by nothing
    bool notDelete = false;

    // Handlers a descendant calls after writing through MainTable.
    virtual void MainTableAfterPost();
    virtual void MainTableAfterDelete();

protected:
    virtual void MainTableAfterOpen();
    void btnSairClick();

private:
    void FormCreate();
};

}  // namespace common
