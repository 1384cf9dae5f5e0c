#pragma once
// The histogram of a preview's price changes (HistogramaVariacoes): one
// stacked bar per bucket, the products not below their cost and those below
// it in a colour of their own, and the threshold as a dashed line at each of
// its ends. It draws what it is given and computes nothing.
#include "pricing/preview/HistogramaVariacoes.h"

#include <QChartView>

class QBarCategoryAxis;
class QBarSet;
class QLineSeries;
class QStackedBarSeries;
class QValueAxis;

namespace pricing::ui {

class HistogramaVariacoesView final : public QChartView {
    Q_OBJECT
public:
    explicit HistogramaVariacoesView(QWidget* parent = nullptr);

    // Replaces what the chart shows. An empty histogram shows only the title.
    void mostra(const HistogramaVariacoes& histograma, const QString& titulo);

    // The series and axes, made once and refilled by mostra.
    QBarSet* normais() const { return normais_; }
    QBarSet* abaixoDoCusto() const { return abaixoDoCusto_; }
    // At -limite and at +limite (the same place when the threshold is 0).
    const QList<QLineSeries*>& linhasLimite() const { return linhasLimite_; }
    QBarCategoryAxis* eixoFaixas() const { return eixoFaixas_; }
    QValueAxis* eixoProdutos() const { return eixoProdutos_; }

    static QColor corNormais();
    static QColor corAbaixoDoCusto();
    static QColor corLimite();

private:
    void mostraSeries(bool visivel);

    QStackedBarSeries* barras_;
    QBarSet* normais_;
    QBarSet* abaixoDoCusto_;
    QList<QLineSeries*> linhasLimite_;
    QBarCategoryAxis* eixoFaixas_;
    QValueAxis* eixoProdutos_;
};

}  // namespace pricing::ui
