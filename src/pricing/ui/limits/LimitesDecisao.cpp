#include "pricing/ui/limits/LimitesDecisao.h"

#include "pricing/ui/grid/BandedGrid.h"
#include "pricing/ui/grid/GroupingProxyModel.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace pricing::ui {

EscolhaLimites LimitesDecisao::escolhe(const std::string& texto, const ForaDosLimites&) {
    QMessageBox box(parent_);
    box.setObjectName(QStringLiteral("msgForaDosLimites"));
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(QString::fromStdString(texto));
    QPushButton* todos = box.addButton(QStringLiteral("Aplicar &Todos"), QMessageBox::AcceptRole);
    todos->setObjectName(QStringLiteral("btnAplicarTodos"));
    QPushButton* dentro = box.addButton(QStringLiteral("Aplicar Só os de &Dentro"), QMessageBox::AcceptRole);
    dentro->setObjectName(QStringLiteral("btnAplicarDentro"));
    QPushButton* voltar = box.addButton(QStringLiteral("&Voltar"), QMessageBox::RejectRole);
    voltar->setObjectName(QStringLiteral("btnVoltar"));
    // Nothing is written by a key pressed without looking.
    box.setDefaultButton(voltar);
    box.setEscapeButton(voltar);
    box.exec();
    if (box.clickedButton() == todos)
        return EscolhaLimites::AplicarTodos;
    if (box.clickedButton() == dentro)
        return EscolhaLimites::AplicarDentro;
    return EscolhaLimites::Voltar;
}

void LimitesDecisao::mostraForaDosLimites(const ForaDosLimites& fora) {
    GroupingProxyModel* proxy = grid_.model();
    if (!proxy)
        return;
    proxy->setRowFilter(fora.linhasDaPlanilha(),
                        QStringLiteral("fora dos limites (%1)").arg(QString::fromStdString(fora.resumo())));
    grid_.expandAll();
}

}  // namespace pricing::ui
