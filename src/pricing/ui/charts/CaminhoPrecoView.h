#pragma once
// The path of one product's price through the applications of the history
// page's period (history::CaminhoPreco): date against price as a line of
// steps, a mark on each adjusted price an application set and another on the
// price before the first one. It draws what it is given and computes nothing.
#include "pricing/history/CaminhoPreco.h"

#include <QChartView>

class QDateTimeAxis;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace pricing::ui {

class CaminhoPrecoView final : public QChartView {
    Q_OBJECT
public:
    explicit CaminhoPrecoView(QWidget* parent = nullptr);

    // Replaces what the chart shows.
    void mostra(const history::CaminhoPreco& caminho);
    // No product: the chart says how to choose one.
    void limpa();

    // The series and axes, made once and refilled. The x values are what
    // eixoDeData gives for the days.
    QLineSeries* degraus() const { return degraus_; }
    QScatterSeries* ajustados() const { return ajustados_; }
    QScatterSeries* anterior() const { return anterior_; }   // empty when the path has no previous price
    QDateTimeAxis* eixoData() const { return eixoData_; }
    QValueAxis* eixoPreco() const { return eixoPreco_; }

private:
    void mostraSeries(bool visivel);

    QLineSeries* degraus_;
    QScatterSeries* ajustados_;
    QScatterSeries* anterior_;
    QDateTimeAxis* eixoData_;
    QValueAxis* eixoPreco_;
};

}  // namespace pricing::ui
