/*
 * Presents ctx_.MemPlanilha to Qt without keeping a copy: reads fetch the cell from the worksheet
 * on demand, and edits select the row there, put it in edit and write the field. Column numbers
 * equal WorksheetField values, so the field definitions decide a column's text, alignment, flags
 * and editability. In the other direction, the worksheet's observer callbacks become Qt reset and
 * dataChanged signals, which is how attached views learn of changes.
 */
#include "pricing/worksheet/WorksheetModel.h"

#include "platform/text/Numbers.h"

namespace pricing {

WorksheetModel::WorksheetModel(PricingContext& ctx, QObject* parent) : QAbstractTableModel(parent), ctx_(ctx) {
    ctx_.MemPlanilha.addObserver(this);
}

// The worksheet belongs to the context, which must outlive the model. Without this removal, later
// notifications would reach a destroyed observer.
WorksheetModel::~WorksheetModel() { ctx_.MemPlanilha.removeObserver(this); }

int WorksheetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ctx_.MemPlanilha.rowCount();
}

int WorksheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kWorksheetFieldCount;
}

QString WorksheetModel::displayText(const Worksheet& w, int row, WorksheetField f) {
    const db::Value v = w.value(row, f);
    if (v.isNull())
        return {};
    const FieldDef& d = fieldDef(f);
    if (d.type == FieldType::Text)
        return QString::fromStdString(v.asText());
    if (d.decimals >= 0)
        return QString::fromStdString(text::formatFixed(v.asDouble(), d.decimals, true));
    return QString::fromStdString(text::formatNumber(v.asDouble()));
}

QVariant WorksheetModel::data(const QModelIndex& index, int role) const {
    // Also keeps the column within 0 to 37, which the unchecked cast in fieldOfColumn relies on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Worksheet& w = ctx_.MemPlanilha;
    const WorksheetField f = fieldOfColumn(index.column());
    const FieldDef& d = fieldDef(f);
    switch (role) {
    case Qt::DisplayRole:
        if (d.checkBox)
            return {};
        return displayText(w, index.row(), f);
    case Qt::CheckStateRole:
        if (!d.checkBox)
            return {};
        return w.asFloat(index.row(), f) == 1.0 ? Qt::Checked : Qt::Unchecked;
    case Qt::EditRole:
    case RawValueRole: {
        const db::Value v = w.value(index.row(), f);
        if (v.isNull())
            return {};
        if (d.type == FieldType::Text)
            return QString::fromStdString(v.asText());
        return v.asDouble();
    }
    case Qt::TextAlignmentRole:
        if (d.type == FieldType::Text)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    default:
        return {};
    }
}

bool WorksheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const WorksheetField f = fieldOfColumn(index.column());
    const FieldDef& d = fieldDef(f);
    if (!d.editable)
        return false;
    Worksheet& w = ctx_.MemPlanilha;
    if (d.checkBox) {
        if (role != Qt::CheckStateRole && role != Qt::EditRole)
            return false;
        // A check state arrives as Qt::Checked, whose value is 2, while an edit value is compared
        // with the stored 1.
        const bool ticked = role == Qt::CheckStateRole ? value.value<Qt::CheckState>() == Qt::Checked
                                                       : value.toDouble() == 1.0;
        w.setCurrentRow(index.row());
        w.edit();
        w.setFloat(f, ticked ? 1 : 0);
        w.post();
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    bool ok = true;
    // Converted before the worksheet is touched, so text such as "abc" returns false with the
    // current row and its edit state unchanged. A null value skips the conversion, leaves ok true
    // and clears the field below.
    const double number = value.isNull() ? 0 : value.toDouble(&ok);
    if (!ok)
        return false;
    // edit and the setters take no row number, so the target row must be made current first.
    w.setCurrentRow(index.row());
    w.edit();
    if (value.isNull())
        w.setNull(f);
    else
        w.setFloat(f, number);
    ctx_.state.Alteracao = true;
    return true;
}

Qt::ItemFlags WorksheetModel::flags(const QModelIndex& index) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    const FieldDef& d = fieldDef(fieldOfColumn(index.column()));
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // The check box column is editable by its definition too, but it gets no ItemIsEditable, so
    // views toggle the box instead of opening an editor.
    if (d.checkBox)
        f |= Qt::ItemIsUserCheckable;
    else if (d.editable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant WorksheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kWorksheetFieldCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    const FieldDef& d = fieldDef(fieldOfColumn(section));
    // A string_view need not end in a zero byte, so the length is passed along.
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(d.caption.data(), static_cast<qsizetype>(d.caption.size()));
    if (role == RawValueRole)
        return QString::fromUtf8(d.name.data(), static_cast<qsizetype>(d.name.size()));
    return {};
}

void WorksheetModel::worksheetAboutToReset() {
    // The flag pairs the Qt calls: repeated announcements open a single reset, and worksheetReset
    // does nothing when none is open.
    if (!resetting_) {
        resetting_ = true;
        beginResetModel();
    }
}

void WorksheetModel::worksheetReset() {
    if (resetting_) {
        resetting_ = false;
        endResetModel();
    }
}

void WorksheetModel::worksheetRowChanged(int row) {
    if (row < 0 || row >= rowCount())
        return;
    emit dataChanged(index(row, 0), index(row, kWorksheetFieldCount - 1));
}

}  // namespace pricing
