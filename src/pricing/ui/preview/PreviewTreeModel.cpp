#include "pricing/ui/preview/PreviewTreeModel.h"

#include "platform/text/Numbers.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <cstdlib>

namespace pricing::ui {

namespace {

// Internal id of a product index: its table's row + 1; 0 marks a table.
quintptr tableId(int tableRow) { return static_cast<quintptr>(tableRow) + 1; }

QVariant number(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }
QVariant text(const std::string& s) { return QString::fromStdString(s); }
QVariant mark(bool on) { return on ? QVariant(QStringLiteral("Sim")) : QVariant(); }

}  // namespace

PreviewTreeModel::PreviewTreeModel(PreviaFilhas previa, QObject* parent)
    : QAbstractItemModel(parent), previa_(std::move(previa)) {}

void PreviewTreeModel::setLimite(double percent) {
    beginResetModel();
    MarcaLimite(previa_, percent);
    endResetModel();
}

const TabelaPrevia* PreviewTreeModel::tabelaOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const int row = index.internalId() == 0 ? index.row() : static_cast<int>(index.internalId() - 1);
    return &previa_.tabelas[static_cast<size_t>(row)];
}

const ProdutoPrevia* PreviewTreeModel::produtoOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this || index.internalId() == 0)
        return nullptr;
    return &tabelaOf(index)->produtos[static_cast<size_t>(index.row())];
}

QString PreviewTreeModel::header(PreviewColumn column) {
    switch (column) {
    case PreviewColumn::Codigo: return QStringLiteral("Tabela / Produto");
    case PreviewColumn::Descricao: return QStringLiteral("Descrição");
    case PreviewColumn::Formula: return QStringLiteral("Fórmula");
    case PreviewColumn::PrecoAtual: return QStringLiteral("Preço Atual");
    case PreviewColumn::PrecoNovo: return QStringLiteral("Preço Novo");
    case PreviewColumn::Variacao: return QStringLiteral("Variação %");
    case PreviewColumn::MenorVariacao: return QStringLiteral("Menor %");
    case PreviewColumn::MaiorVariacao: return QStringLiteral("Maior %");
    case PreviewColumn::Acao: return QStringLiteral("Ação");
    case PreviewColumn::Situacao: return QStringLiteral("Situação");
    case PreviewColumn::AbaixoDoCusto: return QStringLiteral("Abaixo do Custo");
    case PreviewColumn::AlemDoLimite: return QStringLiteral("Além do Limite");
    case PreviewColumn::Atualizados: return QStringLiteral("Atualizados");
    case PreviewColumn::Inseridos: return QStringLiteral("Inseridos");
    case PreviewColumn::Excluidos: return QStringLiteral("Excluídos");
    case PreviewColumn::Inalterados: return QStringLiteral("Inalterados");
    case PreviewColumn::Falhas: return QStringLiteral("Falhas");
    case PreviewColumn::Falha: return QStringLiteral("Falha");
    case PreviewColumn::Count: break;
    }
    return {};
}

int PreviewTreeModel::decimals(PreviewColumn column) {
    switch (column) {
    case PreviewColumn::PrecoAtual:
    case PreviewColumn::PrecoNovo: return 4;
    case PreviewColumn::Variacao:
    case PreviewColumn::MenorVariacao:
    case PreviewColumn::MaiorVariacao: return 2;
    case PreviewColumn::Atualizados:
    case PreviewColumn::Inseridos:
    case PreviewColumn::Excluidos:
    case PreviewColumn::Inalterados:
    case PreviewColumn::Falhas: return 0;
    default: return -1;
    }
}

QVariant PreviewTreeModel::value(const TabelaPrevia& t, PreviewColumn column) const {
    switch (column) {
    case PreviewColumn::Codigo: {
        const auto n = text::parseNumberInvariant(t.numeroTabela);
        return n ? QVariant(*n) : text(t.numeroTabela);
    }
    case PreviewColumn::Descricao: return text(t.descricao);
    case PreviewColumn::Formula: return text(t.formulaLinha);
    case PreviewColumn::Variacao: return number(t.mediaVariacao);
    case PreviewColumn::MenorVariacao: return number(t.menorVariacao);
    case PreviewColumn::MaiorVariacao: return number(t.maiorVariacao);
    case PreviewColumn::Atualizados: return t.atualizados;
    case PreviewColumn::Inseridos: return t.inseridos;
    case PreviewColumn::Excluidos: return t.excluidos;
    case PreviewColumn::Inalterados: return t.inalterados;
    case PreviewColumn::Falhas: return t.falhas;
    case PreviewColumn::Falha: return t.falha.empty() ? QVariant() : text(t.falha);
    case PreviewColumn::Acao: return t.naoReprecificada.empty() ? QVariant() : text(t.naoReprecificada);
    default: return {};
    }
}

QVariant PreviewTreeModel::value(const ProdutoPrevia& p, PreviewColumn column) const {
    switch (column) {
    case PreviewColumn::Codigo: {
        const auto n = text::parseNumberInvariant(p.codigoProduto);
        return n ? QVariant(*n) : text(p.codigoProduto);
    }
    case PreviewColumn::Descricao: return text(p.descricao);
    case PreviewColumn::PrecoAtual: return number(p.precoAtual);
    case PreviewColumn::PrecoNovo: return number(p.precoNovo);
    case PreviewColumn::Variacao: return number(p.variacao);
    case PreviewColumn::Acao: return text(textoAcao(p.acao));
    case PreviewColumn::Situacao: return p.situacao ? text(textoSituacao(*p.situacao)) : QVariant();
    case PreviewColumn::AbaixoDoCusto: return mark(p.abaixoDoCusto);
    case PreviewColumn::AlemDoLimite: return mark(p.alemDoLimite);
    default: return {};
    }
}

QString PreviewTreeModel::shown(const QVariant& value, PreviewColumn column) {
    if (!value.isValid())
        return {};
    const int d = decimals(column);
    if (column == PreviewColumn::Codigo && value.typeId() == QMetaType::Double)
        return QString::fromStdString(text::formatNumberInvariant(value.toDouble()));
    if (d >= 0)
        return QString::fromStdString(text::formatFixed(value.toDouble(), d, d > 0));
    return value.toString();
}

QModelIndex PreviewTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column < 0 || column >= columnCount() || row < 0 || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    return createIndex(row, column, tableId(parent.row()));
}

QModelIndex PreviewTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int PreviewTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return static_cast<int>(previa_.tabelas.size());
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    return static_cast<int>(previa_.tabelas[static_cast<size_t>(parent.row())].produtos.size());
}

int PreviewTreeModel::columnCount(const QModelIndex&) const { return static_cast<int>(PreviewColumn::Count); }

QVariant PreviewTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const auto column = static_cast<PreviewColumn>(index.column());
    const ProdutoPrevia* p = produtoOf(index);
    const TabelaPrevia* t = tabelaOf(index);
    switch (role) {
    case Qt::DisplayRole: return shown(p ? value(*p, column) : value(*t, column), column);
    case SortRole: return p ? value(*p, column) : value(*t, column);
    case Qt::TextAlignmentRole:
        return decimals(column) >= 0 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                     : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        if (!p) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        if (p && ((p->abaixoDoCusto && column == PreviewColumn::AbaixoDoCusto)
                  || (p->alemDoLimite && column == PreviewColumn::AlemDoLimite)))
            return QBrush(QColor(0xC0, 0, 0));
        if (!p && t->falhas > 0 && (column == PreviewColumn::Falhas || column == PreviewColumn::Falha))
            return QBrush(QColor(0xC0, 0, 0));
        return {};
    case Qt::BackgroundRole:
        if (p && p->abaixoDoCusto)
            return QBrush(QColor(0xFF, 0xD8, 0xD8));
        if (p && p->alemDoLimite)
            return QBrush(QColor(0xFF, 0xF2, 0xC0));
        return {};
    case Qt::ToolTipRole:
        if (!p && column == PreviewColumn::Formula)
            return QString::fromStdString(t->formula);
        return {};
    default: return {};
    }
}

QVariant PreviewTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const QString caption = header(static_cast<PreviewColumn>(section));
    if (role == Qt::ToolTipRole || caption.size() <= 9)
        return caption;
    // Long captions on two lines, so that narrow columns stay narrow: broken
    // at the blank nearest their middle.
    const qsizetype middle = caption.size() / 2;
    qsizetype best = -1;
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (caption[i] == u' ' && (best < 0 || std::abs(i - middle) < std::abs(best - middle)))
            best = i;
    if (best < 0)
        return caption;
    return caption.left(best) + u'\n' + caption.mid(best + 1);
}

}  // namespace pricing::ui
