#include "pricing/ui/charts/GraficoPadrao.h"

#include "common/ToolkitLocale.h"
#include "platform/text/DateTime.h"
#include "platform/text/FormatSettings.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QSplitter>

namespace pricing::ui {

void preparaGrafico(QChartView& view) {
    view.setRenderHint(QPainter::Antialiasing);
    view.setFocusPolicy(Qt::NoFocus);
    QChart& chart = *view.chart();
    chart.setLocale(common::localeFor(text::formatSettings()));
    chart.setLocalizeNumbers(true);
    chart.setAnimationOptions(QChart::NoAnimation);
    chart.legend()->setAlignment(Qt::AlignBottom);
    chart.setMargins(QMargins(4, 4, 4, 4));
    QFont title = chart.titleFont();
    title.setBold(true);
    chart.setTitleFont(title);
}

QSplitter* divisorComGrafico(Qt::Orientation orientation, QWidget* lista, QWidget* grafico, int pesoLista,
                             int pesoGrafico, QWidget* parent) {
    auto* divisor = new QSplitter(orientation, parent);
    divisor->setChildrenCollapsible(false);
    divisor->addWidget(lista);
    divisor->addWidget(grafico);
    divisor->setStretchFactor(0, pesoLista);
    divisor->setStretchFactor(1, pesoGrafico);
    return divisor;
}

QDateTime dataHoraDe(double dias) {
    const text::CivilDateTime c = text::decodeDateTime(dias);
    return QDateTime(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second, c.millisecond));
}

double eixoDeData(double dias) { return static_cast<double>(dataHoraDe(dias).toMSecsSinceEpoch()); }

}  // namespace pricing::ui
