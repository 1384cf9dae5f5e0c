/*
 * Serves a flat list of rows to a grid through Qt's table model interface, so that tests need no
 * worksheet or database. Reads give a formatted text for display and the raw value for editing.
 * Accepted writes change the stored row, add to a counter and announce the cell, which lets a test
 * compare what the grid did with what the model holds. Replacing the rows resets the model but
 * leaves the counter as it is.
 */
#pragma once
// A small editable table for the grid tests: text and number columns, the
// numbers shown with four decimals and a comma, a 0/1 column for check boxes.
#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace testsupport {

class TinyTable : public QAbstractTableModel {
public:
    // ColumnCount must stay last, since its value is the number of columns.
    enum Column { Familia, Grupo, Codigo, Descricao, Valor, Seleciona, ColumnCount };
    struct Row {
        QString familia, grupo;
        double codigo;
        QString descricao;
        QVariant valor;   // double or invalid (null)
        double seleciona = 0;
    };

    explicit TinyTable(QVector<Row> rows = {}) : rows_(std::move(rows)) {}

    // The swap has to lie between the begin and end calls, so that attached views drop their old
    // indexes.
    void reset(QVector<Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const Row& row(int r) const { return rows_[r]; }

    // A valid parent has no children, which keeps the table flat for views that ask about trees.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_.size(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    // The index must be valid, as its row is used unchecked. The role has no default here, so
    // calls on a TinyTable must pass it.
    QVariant data(const QModelIndex& index, int role) const override {
        const Row& r = rows_[index.row()];
        const bool display = role == Qt::DisplayRole;
        if (role == Qt::TextAlignmentRole)
            return index.column() == Valor || index.column() == Codigo ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                                       : QVariant();
        if (!display && role != Qt::EditRole)
            return {};
        switch (index.column()) {
        case Familia: return r.familia;
        case Grupo: return r.grupo;
        case Codigo: return display ? QVariant(QString::number(r.codigo)) : QVariant(r.codigo);
        case Descricao: return r.descricao;
        case Valor:
            if (!r.valor.isValid())
                return {};
            // Display turns 22.5 into "22,5000" whatever the locale is, while the edit role keeps
            // the double. A null is empty in both.
            return display ? QVariant(QString::number(r.valor.toDouble(), 'f', 4).replace('.', ',')) : r.valor;
        // The mark has no display text; a check box has to read the 0 or 1 through the edit role.
        case Seleciona: return display ? QVariant() : QVariant(r.seleciona);
        }
        return {};
    }

    // Grupo is accepted although flags() does not offer it for editing, so a test can move a row
    // to another group from code.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole)
            return false;
        Row& r = rows_[index.row()];
        if (index.column() == Valor)
            r.valor = value;
        else if (index.column() == Seleciona)
            r.seleciona = value.toDouble();
        else if (index.column() == Grupo)
            r.grupo = value.toString();
        else
            return false;
        // Counts accepted writes, even when the value stays the same; refused ones return earlier.
        ++writes;
        emit dataChanged(index, index);
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == Valor || index.column() == Seleciona)
            f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const QStringList captions = {"Família", "Grupo", "Código", "Descrição", "Valor", ""};
        // An out-of-range section gives an empty caption.
        return captions.value(section);
    }

    // Tells that a whole row changed, as a model does that cannot say which
    // of its fields did.
    void touchRow(int r) { emit dataChanged(index(r, 0), index(r, ColumnCount - 1)); }

    int writes = 0;

private:
    QVector<Row> rows_;
};

// Nine rows over two families and three groups, in "load" order.
inline QVector<TinyTable::Row> sampleRows() {
    // Families and groups are interleaved, so grouping cannot rely on neighbouring rows. Code 104
    // has a null value, and 103 and 204 start ticked.
    return {
        {"Mercearia", "Arroz", 101, "Arroz tipo 1 5 kg", 22.5, 0},
        {"Frios", "Queijos", 201, "Queijo muçarela kg", 39.9, 0},
        {"Mercearia", "Feijão", 102, "Feijão carioca 1 kg", 8.75, 0},
        {"Mercearia", "Arroz", 103, "Arroz parboilizado 5 kg", 24.0, 1},
        {"Frios", "Presuntos", 202, "Presunto cozido kg", 32.1, 0},
        {"Mercearia", "Feijão", 104, "Feijão preto 1 kg", QVariant(), 0},
        {"Frios", "Queijos", 203, "Queijo prato kg", 41.25, 0},
        {"Mercearia", "Arroz", 105, "Arroz integral 1 kg", 7.3, 0},
        {"Frios", "Queijos", 204, "Requeijão copo", 6.5, 1},
    };
}

}  // namespace testsupport
