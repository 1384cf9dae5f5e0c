#include "pricing/ui/charts/HistogramaVariacoesView.h"

#include "platform/text/Numbers.h"
#include "pricing/ui/charts/GraficoPadrao.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QLegendMarker>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace pricing::ui {

namespace {

// Whole products on the count axis: a step of 1, 2 or 5 times a power of ten
// that gives at most about six ticks.
int passoContagem(int maior) {
    for (int potencia = 1;; potencia *= 10)
        for (int m : {1, 2, 5})
            if (maior <= 6 * m * potencia)
                return m * potencia;
}

// More buckets than this and their captions stand upright below the bars.
constexpr int kFaixasNaHorizontal = 8;

}  // namespace

// The series and axes live as long as the chart and are refilled: a chart
// whose axes are replaced keeps drawing the labels of the old ones.
HistogramaVariacoesView::HistogramaVariacoesView(QWidget* parent)
    : QChartView(parent),
      barras_(new QStackedBarSeries),
      normais_(new QBarSet(QStringLiteral("Produtos"))),
      abaixoDoCusto_(new QBarSet(QStringLiteral("Abaixo do custo"))),
      eixoFaixas_(new QBarCategoryAxis),
      eixoProdutos_(new QValueAxis) {
    setObjectName(QStringLiteral("histogramaVariacoes"));
    setMinimumHeight(200);
    QChart* c = chart();
    preparaGrafico(*this);

    normais_->setColor(corNormais());
    normais_->setBorderColor(corNormais().darker(130));
    abaixoDoCusto_->setColor(corAbaixoDoCusto());
    abaixoDoCusto_->setBorderColor(corAbaixoDoCusto().darker(130));
    barras_->append(normais_);
    barras_->append(abaixoDoCusto_);
    barras_->setBarWidth(0.9);
    c->addSeries(barras_);

    eixoFaixas_->setObjectName(QStringLiteral("eixoFaixas"));
    eixoFaixas_->setTitleText(QStringLiteral("Variação de preço (%)"));
    eixoFaixas_->setGridLineVisible(false);
    eixoFaixas_->setTruncateLabels(false);
    eixoProdutos_->setObjectName(QStringLiteral("eixoProdutos"));
    eixoProdutos_->setTitleText(QStringLiteral("Produtos"));
    // "%d" gives empty labels once the chart localizes its numbers.
    eixoProdutos_->setLabelFormat(QStringLiteral("%.0f"));
    eixoProdutos_->setTickType(QValueAxis::TicksDynamic);
    eixoProdutos_->setTickAnchor(0);
    eixoProdutos_->setMinorTickCount(0);
    c->addAxis(eixoFaixas_, Qt::AlignBottom);
    c->addAxis(eixoProdutos_, Qt::AlignLeft);
    barras_->attachAxis(eixoFaixas_);
    barras_->attachAxis(eixoProdutos_);

    const QPen pen(corLimite(), 2, Qt::DashLine);
    for (int i = 0; i < 2; ++i) {
        auto* linha = new QLineSeries;
        linha->setPen(pen);
        c->addSeries(linha);
        linha->attachAxis(eixoFaixas_);
        linha->attachAxis(eixoProdutos_);
        linhasLimite_ << linha;
    }
    mostraSeries(false);
}

QColor HistogramaVariacoesView::corNormais() { return QColor(52, 101, 164); }
QColor HistogramaVariacoesView::corAbaixoDoCusto() { return QColor(204, 0, 0); }
QColor HistogramaVariacoesView::corLimite() { return QColor(230, 120, 0); }

void HistogramaVariacoesView::mostraSeries(bool visivel) {
    barras_->setVisible(visivel);
    for (QLineSeries* linha : linhasLimite_)
        linha->setVisible(visivel);
    eixoFaixas_->setVisible(visivel);
    eixoProdutos_->setVisible(visivel);
    chart()->legend()->setVisible(visivel);
    // One entry in the legend for both ends of the threshold.
    for (QLegendMarker* marker : chart()->legend()->markers(linhasLimite_.back()))
        marker->setVisible(false);
}

void HistogramaVariacoesView::mostra(const HistogramaVariacoes& h, const QString& titulo) {
    normais_->remove(0, normais_->count());
    abaixoDoCusto_->remove(0, abaixoDoCusto_->count());
    eixoFaixas_->clear();
    if (h.vazio()) {
        chart()->setTitle(titulo + QStringLiteral(": nenhuma variação de preço"));
        mostraSeries(false);
        return;
    }
    chart()->setTitle(titulo);

    QStringList faixas;
    for (const FaixaHistograma& f : h.faixas) {
        normais_->append(f.normais);
        abaixoDoCusto_->append(f.abaixoDoCusto);
        faixas << QString::fromStdString(rotuloFaixa(h, f));
    }
    eixoFaixas_->append(faixas);
    eixoFaixas_->setLabelsAngle(faixas.size() > kFaixasNaHorizontal ? -90 : 0);

    const int maior = std::max(h.maiorContagem(), 1);
    const int passo = passoContagem(maior);
    eixoProdutos_->setRange(0, std::ceil(static_cast<double>(maior) / passo) * passo);
    eixoProdutos_->setTickInterval(passo);

    // On the bars' axis, where bucket i spans i - 0.5 to i + 0.5.
    const QString limite = QString::fromStdString(text::formatNumber(h.limite));
    const double ends[] = {h.posicao(-h.limite), h.posicao(h.limite)};
    for (int i = 0; i < 2; ++i) {
        linhasLimite_[i]->setName(QStringLiteral("Limite (±%1%)").arg(limite));
        linhasLimite_[i]->replace(QList<QPointF>{{ends[i], 0}, {ends[i], eixoProdutos_->max()}});
    }
    mostraSeries(true);
}

}  // namespace pricing::ui
