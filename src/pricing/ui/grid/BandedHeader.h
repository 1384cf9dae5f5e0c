#pragma once
// A horizontal header in up to three rows: band captions over the column
// captions, then a row of filter cells. A band spans the sections given to
// it; band and column captions are centred on their colours. The filter row
// is a line edit per section laid out in a margin reserved under the
// sections (setViewportMargins), moved with them on resize and scroll.
//
// filterEdited is emitted once typing pauses (debounced), never for
// setFilterText.
#include <QColor>
#include <QHash>
#include <QHeaderView>
#include <QSet>
#include <QVector>

#include <optional>

class QLineEdit;
class QTimer;

namespace pricing::ui {

struct HeaderBand {
    QString caption;
    std::optional<QColor> color;
};

struct HeaderColumnStyle {
    std::optional<QColor> color;
    bool bold = false;
    bool whiteText = false;
};

class BandedHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit BandedHeader(QWidget* parent = nullptr);

    // `bandOfSection[logical]` is the band index, -1 for none.
    void setBands(const QVector<HeaderBand>& bands, const QVector<int>& bandOfSection);
    void setColumnStyle(int logical, const HeaderColumnStyle& style);
    HeaderColumnStyle columnStyle(int logical) const { return styles_.value(logical); }
    // The caption painted for a section: the model's header text.
    QString caption(int logical) const;

    void setFilterRowVisible(bool visible);
    void setFilterText(int logical, const QString& text);
    QString filterText(int logical) const;
    QLineEdit* filterEditor(int logical) const { return editors_.value(logical); }
    void setFilterToolTip(const QString& tip);

    int bandRowHeight() const;
    int captionRowHeight() const;
    int filterRowHeight() const;
    QSize sizeHint() const override;

public slots:
    // Lays the filter cells out over their sections.
    void adjustEditors();

signals:
    void filterEdited(int logical, const QString& text);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void updateGeometries() override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ensureEditors();
    void emitPendingFilters();
    QRect bandRect(int band) const;

    QVector<HeaderBand> bands_;
    QVector<int> bandOfSection_;
    QHash<int, HeaderColumnStyle> styles_;
    bool filterRow_ = false;
    mutable int editorHeight_ = -1;   // a filter cell's height in the header's font; -1 until measured
    QHash<int, QLineEdit*> editors_;
    QSet<int> pending_;
    QTimer* debounce_;
    QString filterTip_;
};

}  // namespace pricing::ui
