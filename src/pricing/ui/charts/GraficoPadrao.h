#pragma once
// What every chart of the screen shares: numbers and dates in the module's
// notation (the separators of text::formatSettings()), no animation (a
// chart shows its data at once, also in a picture taken right away), the
// legend below, no keyboard focus (it is only looked at); the splitter that
// puts a chart beside its list; and the dates of the module as the chart's
// time axis wants them.
#include <QDateTime>

class QChartView;
class QSplitter;
class QWidget;

namespace pricing::ui {

void preparaGrafico(QChartView& view);

// `lista` and `grafico` in a splitter along `orientation`, sharing the room
// in the proportion pesoLista : pesoGrafico; neither can be collapsed away.
QSplitter* divisorComGrafico(Qt::Orientation orientation, QWidget* lista, QWidget* grafico, int pesoLista,
                             int pesoGrafico, QWidget* parent);

// Days since 1899-12-30 (the time of day as the fraction) as a local date-time,
// and as the milliseconds a QDateTimeAxis places.
QDateTime dataHoraDe(double dias);
double eixoDeData(double dias);

}  // namespace pricing::ui
