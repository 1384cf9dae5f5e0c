#include "pricing/ui/grid/BandedHeader.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

namespace pricing::ui {

namespace {
// A filter cell in use is tinted; the focused one is framed, so that the
// keyboard's place in the filter row shows.
QString filterStyle(bool filtered) {
    QString style = QStringLiteral("QLineEdit:focus { border: 2px solid #0078F0; }");
    if (filtered)
        style += QStringLiteral(" QLineEdit { background: #FFF4CC; }");
    return style;
}

const QColor kDefaultHeader(240, 240, 240);
const QColor kHeaderLine(160, 160, 160);
constexpr int kDebounceMs = 300;
}  // namespace

BandedHeader::BandedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent), debounce_(new QTimer(this)) {
    setSectionsMovable(false);
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setStretchLastSection(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    debounce_->setSingleShot(true);
    debounce_->setInterval(kDebounceMs);
    connect(debounce_, &QTimer::timeout, this, &BandedHeader::emitPendingFilters);
    connect(this, &QHeaderView::sectionResized, this, &BandedHeader::adjustEditors);
    connect(this, &QHeaderView::sectionCountChanged, this, [this] {
        ensureEditors();
        adjustEditors();
    });
}

void BandedHeader::setBands(const QVector<HeaderBand>& bands, const QVector<int>& bandOfSection) {
    bands_ = bands;
    bandOfSection_ = bandOfSection;
    updateGeometries();
    viewport()->update();
}

void BandedHeader::setColumnStyle(int logical, const HeaderColumnStyle& style) {
    styles_.insert(logical, style);
    viewport()->update();
}

QString BandedHeader::caption(int logical) const {
    return model() ? model()->headerData(logical, Qt::Horizontal).toString() : QString();
}

int BandedHeader::bandRowHeight() const {
    return bands_.isEmpty() ? 0 : fontMetrics().height() + 8;
}

int BandedHeader::captionRowHeight() const {
    QFont bold = font();
    bold.setBold(true);
    return QFontMetrics(bold).height() + 8;
}

int BandedHeader::filterRowHeight() const {
    if (!filterRow_)
        return 0;
    // Measured once per font: the layout asks for it on every resize and scroll.
    if (editorHeight_ < 0) {
        QLineEdit probe;
        probe.setFont(font());
        editorHeight_ = probe.sizeHint().height();
    }
    return editorHeight_;
}

void BandedHeader::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        editorHeight_ = -1;
    QHeaderView::changeEvent(event);
}

QSize BandedHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    s.setHeight(bandRowHeight() + captionRowHeight() + filterRowHeight());
    return s;
}

void BandedHeader::setFilterRowVisible(bool visible) {
    filterRow_ = visible;
    ensureEditors();
    setViewportMargins(0, 0, 0, filterRowHeight());
    updateGeometry();
    adjustEditors();
}

void BandedHeader::setFilterToolTip(const QString& tip) {
    filterTip_ = tip;
    for (QLineEdit* e : std::as_const(editors_))
        e->setToolTip(tip);
}

void BandedHeader::ensureEditors() {
    if (!filterRow_)
        return;
    for (int logical = 0; logical < count(); ++logical) {
        if (editors_.contains(logical))
            continue;
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("filtro_%1").arg(logical));
        edit->setClearButtonEnabled(true);
        edit->setToolTip(filterTip_);
        connect(edit, &QLineEdit::textEdited, this, [this, logical] {
            pending_.insert(logical);
            debounce_->start();
        });
        // The clear button changes the text without textEdited.
        connect(edit, &QLineEdit::textChanged, this, [this, logical, edit](const QString& t) {
            edit->setStyleSheet(filterStyle(!t.trimmed().isEmpty()));
            if (t.isEmpty() && !edit->signalsBlocked()) {
                pending_.insert(logical);
                debounce_->start();
            }
        });
        edit->setStyleSheet(filterStyle(false));
        editors_.insert(logical, edit);
    }
}

void BandedHeader::setFilterText(int logical, const QString& text) {
    ensureEditors();
    if (QLineEdit* e = editors_.value(logical)) {
        const QSignalBlocker block(e);
        e->setText(text);
        e->setStyleSheet(filterStyle(!text.trimmed().isEmpty()));
        pending_.remove(logical);
    }
}

QString BandedHeader::filterText(int logical) const {
    QLineEdit* e = editors_.value(logical);
    return e ? e->text() : QString();
}

void BandedHeader::emitPendingFilters() {
    const QSet<int> pending = std::exchange(pending_, {});
    for (int logical : pending)
        emit filterEdited(logical, filterText(logical));
}

void BandedHeader::adjustEditors() {
    if (!filterRow_)
        return;
    const int y = viewport()->geometry().bottom() + 1;
    const int h = filterRowHeight();
    for (auto it = editors_.cbegin(); it != editors_.cend(); ++it) {
        const int logical = it.key();
        QLineEdit* e = it.value();
        if (logical >= count() || isSectionHidden(logical)) {
            e->hide();
            continue;
        }
        e->setGeometry(sectionViewportPosition(logical) + viewport()->x(), y, sectionSize(logical), h);
        e->show();
    }
}

void BandedHeader::updateGeometries() {
    QHeaderView::updateGeometries();
    adjustEditors();
}

void BandedHeader::showEvent(QShowEvent* event) {
    QHeaderView::showEvent(event);
    adjustEditors();
}

QRect BandedHeader::bandRect(int band) const {
    int left = INT_MAX, right = INT_MIN;
    for (int logical = 0; logical < count() && logical < bandOfSection_.size(); ++logical) {
        if (bandOfSection_[logical] != band || isSectionHidden(logical))
            continue;
        const int x = sectionViewportPosition(logical);
        left = std::min(left, x);
        right = std::max(right, x + sectionSize(logical));
    }
    if (left > right)
        return {};
    return QRect(left, 0, right - left, bandRowHeight());
}

void BandedHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
    if (!rect.isValid())
        return;
    painter->save();
    painter->setClipRect(rect);
    const int bandH = bandRowHeight();
    const int band = logical < bandOfSection_.size() ? bandOfSection_[logical] : -1;

    if (bandH > 0) {
        const QRect cell(rect.left(), rect.top(), rect.width(), bandH);
        const QColor bg = band >= 0 && bands_[band].color ? *bands_[band].color : kDefaultHeader;
        painter->fillRect(cell, bg);
        painter->setPen(kHeaderLine);
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        if (band >= 0) {
            // Painted across the whole band and clipped to this section, so
            // the caption reads as one over all of the band's sections.
            const QRect whole = bandRect(band);
            if (whole.right() <= rect.right() + 1)
                painter->drawLine(cell.topRight(), cell.bottomRight());
            painter->setPen(palette().color(QPalette::ButtonText));
            painter->drawText(whole.adjusted(2, 0, -2, 0), Qt::AlignCenter, bands_[band].caption);
        }
    }

    const QRect cell(rect.left(), rect.top() + bandH, rect.width(), rect.height() - bandH);
    const HeaderColumnStyle style = styles_.value(logical);
    painter->fillRect(cell, style.color.value_or(kDefaultHeader));
    painter->setPen(kHeaderLine);
    painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    QFont f = font();
    f.setBold(style.bold);
    painter->setFont(f);
    painter->setPen(style.whiteText ? QColor(Qt::white) : palette().color(QPalette::ButtonText));
    const QRect textRect = cell.adjusted(3, 0, -3, 0);
    painter->drawText(textRect, Qt::AlignCenter,
                      painter->fontMetrics().elidedText(caption(logical), Qt::ElideRight, textRect.width()));
    painter->restore();
}

}  // namespace pricing::ui
