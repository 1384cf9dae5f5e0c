#include "pricing/ui/historico/HistoricoModels.h"

#include "platform/text/DateTime.h"
#include "platform/text/Numbers.h"

#include <map>

namespace pricing::ui {

namespace {

constexpr int kAmountDecimals = 4;   // ",0.0000;-,0.0000"

QString textOf(const db::Value& v) { return v.isNull() ? QString() : QString::fromStdString(v.asText()); }

QVariant editValueOf(const db::Value& v) {
    switch (v.kind()) {
    case db::ValueKind::Null: return {};
    case db::ValueKind::Text: return QString::fromStdString(v.asText());
    default: return v.asDouble();
    }
}

QString amountText(const db::Value& v) {
    return v.isNull() ? QString() : QString::fromStdString(text::formatFixed(v.asDouble(), kAmountDecimals, true));
}

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

}  // namespace

// ---- applications -----------------------------------------------------------

const QVector<int>& HistoricoModel::shownColumns() {
    static const QVector<int> shown = {SELECIONA, NUMERO_TABELA, TABELA_PRECO_DESCRICAO, USUARIO, DATA,
                                       ATUALIZOU_TABELA_FILHA_STR};
    return shown;
}

HistoricoModel::HistoricoModel(history::HistoryList& list, QObject* parent) : QAbstractItemModel(parent), list_(list) {
    list_.addObserver(this);
}

HistoricoModel::~HistoricoModel() { list_.removeObserver(this); }

QModelIndex HistoricoModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return row < static_cast<int>(list_.entries().size()) ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (isDetail(parent) || parent.column() != 0 || row != 0 || list_.productRows(parent.row()).empty())
        return {};
    return createIndex(0, column, quintptr(parent.row() + 1));
}

QModelIndex HistoricoModel::parent(const QModelIndex& child) const {
    if (!isDetail(child))
        return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int HistoricoModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return static_cast<int>(list_.entries().size());
    if (isDetail(parent) || parent.column() != 0)
        return 0;
    return list_.productRows(parent.row()).empty() ? 0 : 1;
}

int HistoricoModel::columnCount(const QModelIndex&) const { return ColumnCount; }

bool HistoricoModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant HistoricoModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (isDetail(index))
        return role == IsDetailRole ? QVariant(true) : QVariant();
    const history::HistoryEntry& e = list_.entries()[static_cast<size_t>(index.row())];
    if (role == IsDetailRole)
        return false;
    if (index.column() == SELECIONA) {
        if (role == Qt::EditRole)
            return double(e.SELECIONA);
        return {};
    }
    const db::Value* v = nullptr;
    switch (index.column()) {
    case ID_HISTORICO_PRECIFICACAO: v = &e.ID_HISTORICO_PRECIFICACAO; break;
    case USUARIO: v = &e.USUARIO; break;
    case DATA: v = &e.DATA; break;
    case ATUALIZOU_TABELA_FILHA: v = &e.ATUALIZOU_TABELA_FILHA; break;
    case SEQUENCIAL_TABELA_PRECO: v = &e.SEQUENCIAL_TABELA_PRECO; break;
    case ATUALIZOU_TABELA_FILHA_STR: v = &e.ATUALIZOU_TABELA_FILHA_STR; break;
    case TABELA_PRECO_DESCRICAO: v = &e.TABELA_PRECO_DESCRICAO; break;
    case NUMERO_TABELA: v = &e.NUMERO_TABELA; break;
    default: return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == DATA)
            return v->isNull() ? QString() : QString::fromStdString(text::formatDateTimeShort(v->asDateTime()));
        return textOf(*v);
    case Qt::EditRole: return editValueOf(*v);
    case Qt::TextAlignmentRole:
        if (index.column() == NUMERO_TABELA)
            return QVariant::fromValue(kRight);
        return {};
    default: return {};
    }
}

bool HistoricoModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || isDetail(index) || index.column() != SELECIONA)
        return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole)
        return false;
    const bool ticked = role == Qt::CheckStateRole ? value.value<Qt::CheckState>() == Qt::Checked
                                                   : value.toDouble() == 1.0;
    list_.setMark(index.row(), ticked);   // told back through historyEntryChanged
    return true;
}

Qt::ItemFlags HistoricoModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isDetail(index))
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == SELECIONA)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant HistoricoModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case SELECIONA: return QStringLiteral("Seleciona");
    case USUARIO: return QStringLiteral("Usuário");
    case DATA: return QStringLiteral("Data");
    case ATUALIZOU_TABELA_FILHA_STR: return QStringLiteral("Atualizou Tabelas Filhas");
    case TABELA_PRECO_DESCRICAO: return QStringLiteral("Descrição");
    case NUMERO_TABELA: return QStringLiteral("Tabela Base");
    default: return QString();
    }
}

void HistoricoModel::historyAboutToReset() {
    resetting_ = true;
    beginResetModel();
}

void HistoricoModel::historyReset() {
    if (resetting_) {
        resetting_ = false;
        endResetModel();
    }
}

void HistoricoModel::historyEntryChanged(int entry) {
    if (entry >= 0 && entry < rowCount())
        emit dataChanged(index(entry, 0), index(entry, ColumnCount - 1));
}

// ---- product rows -----------------------------------------------------------

HistoricoProdutoModel::HistoricoProdutoModel(const history::HistoryList& list, std::vector<int> rows, QObject* parent)
    : QAbstractTableModel(parent), list_(list), rows_(std::move(rows)) {}

int HistoricoProdutoModel::productAt(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)] : -1;
}

int HistoricoProdutoModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int HistoricoProdutoModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant HistoricoProdutoModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const history::HistoryProduct& p = list_.products()[static_cast<size_t>(rows_[static_cast<size_t>(index.row())])];
    const db::Value* v = nullptr;
    bool amount = false;
    switch (index.column()) {
    case CODIGO_PRODUTO: v = &p.CODIGO_PRODUTO; break;
    case DESCRICAO_PRODUTO: v = &p.DESCRICAO_PRODUTO; break;
    case PRECO_ANTERIOR: v = &p.PRECO_ANTERIOR; amount = true; break;
    case TIPO_BASE: v = &p.TIPO_BASE; break;
    case BASE_CALCULO: v = &p.BASE_CALCULO; amount = true; break;
    case MARGEM: v = &p.MARGEM; amount = true; break;
    case PRECO_CALCULADO: v = &p.PRECO_CALCULADO; amount = true; break;
    case PRECO_AJUSTADO: v = &p.PRECO_AJUSTADO; amount = true; break;
    default: return {};
    }
    switch (role) {
    case Qt::DisplayRole: return amount ? amountText(*v) : textOf(*v);
    case Qt::EditRole: return editValueOf(*v);
    case Qt::TextAlignmentRole:
        if (amount || index.column() == CODIGO_PRODUTO)
            return QVariant::fromValue(kRight);
        return {};
    default: return {};
    }
}

QVariant HistoricoProdutoModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const captions[ColumnCount] = {"Produto",      "Descrição",      "Preço Anterior", "Tipo Base",
                                                      "Base Cálculo", "Margem",         "Preço Calculado",
                                                      "Preço Ajustado"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(captions[section]) : QVariant();
}

// ---- filter ---------------------------------------------------------------

void HistoricoFilterProxy::setColumnFilter(int column, const ColumnFilter& filter) {
    if (filter.active())
        filters_.insert(column, filter);
    else
        filters_.remove(column);
    invalidateRowsFilter();
}

bool HistoricoFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (sourceParent.isValid())
        return true;
    for (auto it = filters_.cbegin(); it != filters_.cend(); ++it) {
        const QModelIndex cell = sourceModel()->index(sourceRow, it.key());
        if (!it.value().matches(cell.data(Qt::EditRole), cell.data(Qt::DisplayRole).toString()))
            return false;
    }
    return true;
}

}  // namespace pricing::ui
