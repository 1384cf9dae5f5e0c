#pragma once
// What a chart shows in words: every text item of its scene (title, axis
// titles and labels, legend), once the view has laid it out.
#include <QApplication>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QStringList>

namespace testsupport {

inline QStringList chartTexts(QChartView& view) {
    QApplication::processEvents();
    QStringList out;
    for (QGraphicsItem* item : view.scene()->items()) {
        if (!item->isVisible())
            continue;
        if (auto* t = dynamic_cast<QGraphicsTextItem*>(item))
            out << t->toPlainText();
        else if (auto* s = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            out << s->text();
    }
    return out;
}

}  // namespace testsupport
