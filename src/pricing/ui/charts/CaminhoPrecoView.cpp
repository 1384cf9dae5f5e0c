#include "pricing/ui/charts/CaminhoPrecoView.h"

#include "pricing/ui/charts/GraficoPadrao.h"

#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace pricing::ui {

namespace {

constexpr double kMsPorDia = 24.0 * 60 * 60 * 1000;
const QColor kCorPreco(52, 101, 164);
const QColor kCorAnterior(128, 128, 128);

}  // namespace

// The series and axes live as long as the chart and are refilled: a chart
// whose axes are replaced keeps drawing the labels of the old ones.
CaminhoPrecoView::CaminhoPrecoView(QWidget* parent)
    : QChartView(parent),
      degraus_(new QLineSeries),
      ajustados_(new QScatterSeries),
      anterior_(new QScatterSeries),
      eixoData_(new QDateTimeAxis),
      eixoPreco_(new QValueAxis) {
    setObjectName(QStringLiteral("caminhoPreco"));
    setMinimumWidth(340);
    QChart* c = chart();
    preparaGrafico(*this);

    degraus_->setName(QStringLiteral("Caminho do preço"));
    degraus_->setPen(QPen(kCorPreco, 2));
    ajustados_->setName(QStringLiteral("Preço ajustado"));
    ajustados_->setColor(kCorPreco);
    ajustados_->setBorderColor(Qt::white);
    ajustados_->setMarkerSize(10);
    anterior_->setName(QStringLiteral("Preço anterior"));
    anterior_->setColor(kCorAnterior);
    anterior_->setBorderColor(Qt::white);
    anterior_->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    anterior_->setMarkerSize(10);
    c->addSeries(degraus_);
    c->addSeries(ajustados_);
    c->addSeries(anterior_);

    eixoData_->setObjectName(QStringLiteral("eixoData"));
    eixoData_->setTitleText(QStringLiteral("Data"));
    eixoData_->setTickCount(4);
    eixoData_->setLabelsAngle(-90);
    eixoPreco_->setObjectName(QStringLiteral("eixoPreco"));
    eixoPreco_->setTitleText(QStringLiteral("Preço ajustado"));
    eixoPreco_->setLabelFormat(QStringLiteral("%.2f"));
    eixoPreco_->setTickCount(5);
    c->addAxis(eixoData_, Qt::AlignBottom);
    c->addAxis(eixoPreco_, Qt::AlignLeft);
    for (QAbstractSeries* s : c->series()) {
        s->attachAxis(eixoData_);
        s->attachAxis(eixoPreco_);
    }
    limpa();
}

void CaminhoPrecoView::mostraSeries(bool visivel) {
    for (QAbstractSeries* s : chart()->series())
        s->setVisible(visivel);
    eixoData_->setVisible(visivel);
    eixoPreco_->setVisible(visivel);
    chart()->legend()->setVisible(visivel);
    // The steps and the marks of the adjusted prices share one entry.
    for (QLegendMarker* marker : chart()->legend()->markers(degraus_))
        marker->setVisible(false);
}

void CaminhoPrecoView::limpa() {
    degraus_->clear();
    ajustados_->clear();
    anterior_->clear();
    chart()->setTitle(QStringLiteral("Preço do produto: selecione um produto do histórico"));
    mostraSeries(false);
}

void CaminhoPrecoView::mostra(const history::CaminhoPreco& caminho) {
    limpa();
    // The code above the description: a narrow chart would cut one line short.
    chart()->setTitle(QStringLiteral("<div align=\"center\">Produto %1<br>%2</div>")
                          .arg(QString::fromStdString(caminho.codigoProduto).toHtmlEscaped(),
                               QString::fromStdString(caminho.descricaoProduto).toHtmlEscaped()));
    if (caminho.vazio())
        return;

    QList<QPointF> pontos;
    for (const history::PontoPreco& p : caminho.degraus())
        pontos.append({eixoDeData(p.data), p.preco});
    degraus_->replace(pontos);
    pontos.clear();
    for (const history::PontoPreco& p : caminho.aplicacoes)
        pontos.append({eixoDeData(p.data), p.preco});
    ajustados_->replace(pontos);
    if (caminho.precoInicial)
        anterior_->append(eixoDeData(caminho.precoInicial->data), caminho.precoInicial->preco);

    // Half a day around the applications at least, and the time of day
    // while they all fall within two days.
    const double primeira = eixoDeData(caminho.aplicacoes.front().data);
    const double ultima = eixoDeData(caminho.aplicacoes.back().data);
    const double folga = std::max((ultima - primeira) * 0.05, kMsPorDia / 2);
    eixoData_->setFormat(ultima - primeira < 2 * kMsPorDia ? QStringLiteral("dd/MM hh:mm")
                                                           : QStringLiteral("dd/MM/yyyy"));
    eixoData_->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(primeira - folga)),
                        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ultima + folga)));

    // A tenth of the span around the prices; a flat path gets 5 % of its price.
    const double menor = caminho.menorPreco(), maior = caminho.maiorPreco();
    const double margem = maior > menor ? (maior - menor) * 0.1 : std::max(std::fabs(maior) * 0.05, 0.01);
    eixoPreco_->setRange(std::max(0.0, menor - margem), maior + margem);
    mostraSeries(true);
    anterior_->setVisible(caminho.precoInicial.has_value());
}

}  // namespace pricing::ui
