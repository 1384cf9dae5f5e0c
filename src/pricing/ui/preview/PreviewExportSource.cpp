#include "pricing/ui/preview/PreviewExportSource.h"

#include "data/export/DisplayFormat.h"
#include "pricing/ui/preview/PreviewTreeModel.h"

#include <QAbstractProxyModel>

namespace pricing::ui {

namespace {

// The product columns, in the order they are exported.
constexpr PreviewColumn productColumns[] = {
    PreviewColumn::Codigo,   PreviewColumn::Descricao, PreviewColumn::PrecoAtual,    PreviewColumn::PrecoNovo,
    PreviewColumn::Variacao, PreviewColumn::Acao,      PreviewColumn::Situacao,      PreviewColumn::AbaixoDoCusto,
    PreviewColumn::AlemDoLimite,
};

std::string caption(const TabelaPrevia& t) {
    std::string s = "Tabela " + t.numeroTabela + " - " + t.descricao;
    if (!t.formulaLinha.empty())
        s += " | Fórmula: " + t.formulaLinha;
    s += " | Atualizados " + std::to_string(t.atualizados) + ", Inseridos " + std::to_string(t.inseridos)
        + ", Excluídos " + std::to_string(t.excluidos) + ", Inalterados " + std::to_string(t.inalterados)
        + ", Falhas " + std::to_string(t.falhas);
    if (!t.falha.empty())
        s += " | " + t.falha;
    if (!t.naoReprecificada.empty())
        s += " | " + t.naoReprecificada;
    return s;
}

db::Value toDb(const QVariant& v) {
    if (!v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double: return db::Value::number(v.toDouble());
    case QMetaType::Int: return db::Value::integer(v.toInt());
    default: return db::Value::text(v.toString().toStdString());
    }
}

}  // namespace

std::vector<data::ExportColumn> PreviewExportSource::columns() const {
    std::vector<data::ExportColumn> out;
    for (PreviewColumn c : productColumns) {
        data::ExportColumn col;
        col.caption = PreviewTreeModel::header(c).toStdString();
        col.boldHeader = true;
        const int d = PreviewTreeModel::decimals(c);
        if (d > 0) {
            col.displayFormat = data::fixedDisplayFormat(d);
            col.kind = data::ExportColumnKind::Number;
        } else if (d == 0 || c == PreviewColumn::Codigo) {
            col.kind = data::ExportColumnKind::Number;
        }
        col.widthPixels = c == PreviewColumn::Descricao ? 260 : 90;
        out.push_back(col);
    }
    return out;
}

void PreviewExportSource::walkRows(data::ExportRowVisitor& visitor) {
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(&shown_);
    const auto toSource = [&](const QModelIndex& i) { return proxy ? proxy->mapToSource(i) : i; };
    for (int r = 0; r < shown_.rowCount(); ++r) {
        const QModelIndex tableIndex = shown_.index(r, 0);
        const TabelaPrevia* t = model_.tabelaOf(toSource(tableIndex));
        if (!t)
            continue;
        visitor.groupRow(caption(*t), 0);
        for (int p = 0; p < shown_.rowCount(tableIndex); ++p) {
            const ProdutoPrevia* produto = model_.produtoOf(toSource(shown_.index(p, 0, tableIndex)));
            if (!produto)
                continue;
            std::vector<db::Value> values;
            for (PreviewColumn c : productColumns)
                values.push_back(toDb(model_.value(*produto, c)));
            visitor.dataRow(values);
        }
    }
}

}  // namespace pricing::ui
