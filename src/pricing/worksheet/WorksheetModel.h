#pragma once
// The worksheet as a Qt table model for the grid: one column per field in
// the worksheet's order, captions as headers, numbers in their display
// formats, the check box of SELECIONA, and edits of the three editable
// fields going through the worksheet's edit and post.
//
// Editing "Marg. %" or "Ajustado" puts the row in edit and sets Alteracao;
// the row is posted (through the before-post rule) when the worksheet moves
// to another row or the screen posts it. A tick of the check box is posted
// at once.
#include "pricing/PricingContext.h"

#include <QAbstractTableModel>

namespace pricing {

class WorksheetModel : public QAbstractTableModel, private WorksheetObserver {
public:
    // The stored value: a double, a QString, or an invalid QVariant for null.
    static constexpr int RawValueRole = Qt::UserRole;

    explicit WorksheetModel(PricingContext& ctx, QObject* parent = nullptr);
    ~WorksheetModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static WorksheetField fieldOfColumn(int column) { return static_cast<WorksheetField>(column); }
    static int columnOf(WorksheetField f) { return pricing::index(f); }

    // The text the grid shows for a cell (the display format of its field).
    static QString displayText(const Worksheet& w, int row, WorksheetField f);

private:
    void worksheetAboutToReset() override;
    void worksheetReset() override;
    void worksheetRowChanged(int row) override;

    PricingContext& ctx_;
    bool resetting_ = false;
};

}  // namespace pricing
