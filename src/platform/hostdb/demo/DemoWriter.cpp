// Companies, warehouses, sales parameters, the catalogue (families, groups,
// lines, materials, products) and the price tables with their items.
#include "platform/hostdb/demo/DemoWriter.h"

#include "platform/hostdb/demo/BulkInsert.h"
#include "platform/hostdb/demo/Catalog.h"
#include "platform/hostdb/schema/OwnerSchemas.h"
#include "platform/hostdb/Schema.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace hostdb::demo {

ScaleSpec scaleSpec(DemoScale scale) {
    switch (scale) {
    case DemoScale::Small: return {1, 4, 12000};
    case DemoScale::Medium: return {6, 6, 300000};
    case DemoScale::Large: return {66, 10, 2000000};
    }
    throw std::invalid_argument("unknown demo scale");
}

DemoWriter::DemoWriter(const std::string& folder, const DemoOptions& options, double today)
    : options_(options), spec_(scaleSpec(options.scale)), today_(today), random_(options.seed), db_(":memory:") {
    for (const char* owner : ownerNames()) {
        db_.attach(schema::ownerFile(folder, owner), owner);
        // Nothing of a failed build is kept (the caller removes the files), so
        // the build needs neither a journal nor waits for the disk.
        db_.exec(std::string("PRAGMA ") + owner + ".journal_mode=OFF");
        db_.exec(std::string("PRAGMA ") + owner + ".synchronous=OFF");
        db_.exec(std::string("PRAGMA ") + owner + ".cache_size=-262144");
    }
}

void DemoWriter::progress(const std::string& line) const {
    if (options_.progress)
        options_.progress(line);
}

void DemoWriter::write() {
    db_.exec("BEGIN");
    progress("empresas, almoxarifados e parâmetros");
    writeCompanies();
    progress("famílias, grupos, linhas, materiais e produtos");
    writeCatalogue();
    progress("tabelas de preço e itens");
    writePriceTables();
    progress("estoque, lotes de entrada e trânsito");
    writeStock();
    progress("custos, entradas, ordens e solicitações de compra");
    writePurchases();
    progress("notas fiscais do último ano");
    writeInvoices();
    progress("histórico de precificação");
    writeHistory();
    db_.exec("COMMIT");
    progress("índices e estatísticas");
    for (const char* owner : ownerNames())
        db_.exec(std::string("ANALYZE ") + owner);
    db_.close();
}

void DemoWriter::writeCompanies() {
    BulkInsert company(db_, "KALDO.EMPRESA", {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "NOME_FANTASIA", "CNPJ", "CIDADE", "UF"});
    company.insert(1, "Central Sul Distribuidora de Alimentos Ltda", "Central Sul - Matriz São Paulo",
                   "12.417.305/0001-48", "São Paulo", "SP");
    company.insert(2, "Central Sul Distribuidora de Alimentos Ltda", "Central Sul - Filial Campinas",
                   "12.417.305/0002-29", "Campinas", "SP");
    company.insert(3, "Central Sul Distribuidora de Alimentos Ltda", "Central Sul - Filial Ribeirão Preto",
                   "12.417.305/0003-00", "Ribeirão Preto", "SP");

    warehouses_ = {
        {1, 1, "Depósito Central São Paulo", true, {}},
        {2, 1, "Câmara Fria Congelados SP", true, {1, 3, 6, 7}},
        {3, 1, "Depósito Vila Maria (desativado)", false, {}},
        {10, 2, "CD Campinas", true, {}},
        {11, 2, "Câmara Fria Campinas", true, {4, 5}},
        {12, 2, "Depósito Sumaré (desativado)", false, {}},
        {20, 3, "CD Ribeirão Preto", true, {}},
        {21, 3, "Depósito Franca (desativado)", false, {}},
    };
    BulkInsert warehouse(db_, "KALDO_MAT.ALMOXARIFADO", {"CODIGO_ALMOXARIFADO", "NOME", "CODIGO_EMPRESA", "ATIVO"});
    for (const WarehouseRec& w : warehouses_)
        warehouse.insert(w.code, w.name, w.company, w.active ? 1 : 0);

    // Each switch is on in one company and off in another; company 3 has no
    // default warehouse and keeps its commercial stock by entry lots ("C").
    BulkInsert parameters(db_, "KALDO_VEN.PARAMETROS",
                          {"CODIGO_EMPRESA", "ALMOXARIFADO_PADRAO", "FORMA_ESTOQUE_COMERCIAL", "PERMITE_DESCONTO",
                           "VENDA_LIBERADA", "PERMITE_ALTERAR_PRECO_VENDA", "SOBCONSULTA",
                           "FORMA_APURACAO_VOLUME_VENDIDO", "INSERE_PRODUTO_BASE", "EXCLUI_PRODUTO_BASE"});
    parameters.insert(1, 1, "S", 1, 1, 0, 1, 0, 1, 1);
    parameters.insert(2, 10, "F", 0, 0, 1, 0, 1, 1, 0);
    parameters.insert(3, std::nullopt, "C", 1, std::nullopt, 1, 0, std::nullopt, 0, 1);

    BulkInsert types(db_, "KALDO_VEN.TIPO_TABELA", {"ID_TIPO_TABELA", "DESCRICAO"});
    for (const auto& [id, name] : std::vector<std::pair<int, const char*>>{
             {1, "Venda"}, {2, "Promocional"}, {3, "Food Service"}, {4, "Transferência"}, {5, "Contrato"}})
        types.insert(id, name);

    BulkInsert conditions(db_, "KALDO_VEN.CONDICAO_PAGAMENTO",
                          {"SEQUENCIAL_CONDICAO_PAGAMENTO", "DESCRICAO", "PRAZO_MEDIO_DIAS"});
    conditions.insert(1, "À Vista", 0);
    conditions.insert(2, "7 Dias", 7);
    conditions.insert(3, "14/28 Dias", 21);
    conditions.insert(4, "28 Dias", 28);
    conditions.insert(5, "30/60/90 Dias", 60);
}

void DemoWriter::writeCatalogue() {
    Random random = random_.fork(1);
    BulkInsert family(db_, "KALDO_MAT.FAMILIA", {"CODIGO_FAMILIA", "NOME"});
    BulkInsert group(db_, "KALDO_MAT.GRUPO", {"CODIGO_FAMILIA", "CODIGO_GRUPO", "NOME"});
    for (const FamilyDef& f : families()) {
        family.insert(f.code, f.name);
        for (const GroupDef& g : f.groups)
            group.insert(f.code, g.code, g.name);
    }
    BulkInsert line(db_, "KALDO_VEN.LINHA", {"SEQUENCIAL_LINHA", "CODIGO_LINHA", "DESCRICAO"});
    std::map<std::string, int> lineSeq;
    for (const LineDef& l : productLines()) {
        const int seq = static_cast<int>(lineSeq.size()) + 1;
        lineSeq[l.code] = seq;
        line.insert(seq, l.code, l.description);
    }

    std::map<int, int> codesPerFamily;
    const auto& brandList = brands();
    const auto& qualifierList = qualifiers();
    for (int copy = 0; copy < spec_.catalogueCopies; ++copy) {
        const std::string brand = brandList[copy % brandList.size()];
        const std::string qualifier = qualifierList[(copy / brandList.size()) % qualifierList.size()];
        for (const FamilyDef& f : families()) {
            for (const GroupDef& g : f.groups) {
                for (const char* item : g.items) {
                    const std::string name = itemName(item) + (qualifier.empty() ? "" : " " + qualifier);
                    const double pricePerKilo = random.real(g.minPricePerKilo, g.maxPricePerKilo) *
                                                (copy == 0 ? 1.0 : random.real(0.85, 1.2));
                    for (size_t p = 0; p < g.packs.size(); ++p) {
                        const PackDef& pack = g.packs[p];
                        // Copies carry some of the packagings only; the plain item all.
                        if (copy > 0 && p > 0 && !random.chance(0.75))
                            continue;
                        // One material per packaging: its costs are per unit sold.
                        MaterialRec m;
                        m.code = 1000 + static_cast<int>(materials_.size()) + 1;
                        m.family = f.code;
                        m.group = g.code;
                        m.description = name + " " + packText(item, pack.text) + (brand.empty() ? "" : " " + brand);
                        m.type = f.materialType;
                        m.blocked = random.chance(0.04);
                        m.unit = pack.unit;
                        m.kilos = pack.kilos;
                        const double packFactor = m.unit == "UN" ? 1.06 : m.unit == "CX" ? 0.97 : 1.0;
                        m.unitPrice = round2(pricePerKilo * pack.kilos * packFactor);
                        const int materialIndex = static_cast<int>(materials_.size());
                        // Now and then a second code of the same goods, not principal.
                        const int codes = random.chance(0.06) ? 2 : 1;
                        for (int c = 0; c < codes; ++c) {
                            ProductRec product;
                            product.seq = static_cast<int>(products_.size()) + 1;
                            product.code = f.code * 100000 + ++codesPerFamily[f.code];
                            product.description = name + " " + packText(item, pack.text) +
                                                  (brand.empty() ? "" : " - " + brand) + (c ? " (Cód. Antigo)" : "");
                            product.unit = pack.unit;
                            product.kilos = pack.kilos;
                            product.material = materialIndex;
                            product.family = f.code;
                            product.group = g.code;
                            product.line = lineSeq.at(pack.line);
                            if (!pack.principal || c > 0)
                                product.principal = 0;
                            else if (random.chance(0.5))
                                product.principal = 1;
                            product.listPrice = m.unitPrice;
                            product.cost = round4(product.listPrice / random.real(1.18, 1.42));
                            m.products.push_back(static_cast<int>(products_.size()));
                            products_.push_back(std::move(product));
                        }
                        materials_.push_back(std::move(m));
                    }
                }
            }
        }
    }
    // Two products registered under a group their material's family does not
    // have: the worksheet leaves them out.
    for (int n = 0; n < 2; ++n)
        products_[random.below(products_.size())].group = 99;

    BulkInsert material(db_, "KALDO_MAT.MATERIAL",
                        {"CODIGO_MATERIAL", "DESCRICAO", "CODIGO_FAMILIA", "TIPO_MATERIAL", "SITUACAO",
                         "CODIGO_UNIDADE_MEDIDA"});
    for (const MaterialRec& m : materials_)
        material.insert(m.code, m.description, m.family, m.type, m.blocked ? "B" : "A", m.unit);
    BulkInsert product(db_, "KALDO_VEN.PRODUTO",
                       {"SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "DESCRICAO", "CODIGO_UNIDADE_MEDIDA",
                        "CODIGO_MATERIAL", "CODIGO_GRUPO", "SEQUENCIAL_LINHA", "PRINCIPAL", "PESO_LIQUIDO", "ATIVO"});
    for (const ProductRec& p : products_)
        product.insert(p.seq, p.code, p.description, p.unit, materials_[p.material].code, p.group, p.line,
                       p.principal, p.kilos, 1);
}

int DemoWriter::addTable(TableRec table) {
    table.seq = static_cast<int>(tables_.size()) + 1;
    tables_.push_back(std::move(table));
    return static_cast<int>(tables_.size()) - 1;
}

namespace {

struct ChildDef {
    int number;
    const char* description;
    const char* priceType;
    bool follows;
    int type;
    bool cancelled;
    const char* formula;
    double commission, margin, investment, contractFee, paymentTerm, taxes, freightKg, freightTon, kilometres;
    double factor;
};

// Children of the main reference table, the first ones present at every scale.
const ChildDef kMainChildren[] = {
    {10, "Atacado Interior", "CO", true, 1, false,
     "preco_base * (1 + percentual_margem/100)", 2, 8, 0, 0, 0, 0, 0, 0, 0, 1.08},
    {11, "Food Service", "UN", true, 3, false,
     "ROUND(\r\n  preco_base / (1 - (percentual_comissao + percentual_imposto) / 100),\r\n  2)",
     3, 0, 0, 0, 0, 12, 0, 0, 0, 1.18},
    {12, "Promoção Verão (cancelada)", "CO", true, 2, true, "preco_base * 0.95", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.95},
    {13, "Transferência entre Filiais", "UN", true, 4, false, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0},
    {14, "Redes e Supermercados", "CO", true, 1, false,
     "IF(preco_base >= 50,\n   preco_base * (1 + percentual_margem/100),\n   preco_base * (1 + (percentual_margem + 2)/100))\n + frete_kg",
     1.5, 6, 0, 0, 0, 0, 0.35, 0, 0, 1.08},
    {15, "Atacado Prazo 28 Dias", "CO", true, 1, false,
     "preco_base * (1 + percentual_prazo_pagto/100)\n  * (1 + percentual_taxa_contratual/100)", 0, 0, 0, 1.2, 2.5, 0, 0,
     0, 0, 1.04},
    {16, "Interior - Frete Rodoviário", "UN", true, 1, false,
     "preco_base + frete_kg + (frete_tonelada / 1000) * (quilometragem / 100)", 0, 0, 0, 0, 0, 0, 0.42, 180, 350,
     1.03},
    {17, "Contrato Hospitais", "UN", true, 5, false,
     "MAX(preco_base * (1 + percentual_margem/100),\n    preco_base + 1.5)", 0, 12, 0, 0, 0, 0, 0, 0, 0, 1.12},
    {18, "Contrato Escolas", "CO", false, 5, false,
     "ROUNDUP(preco_base * (1 + (percentual_margem + percentual_investimento)/100), 1)", 0, 4, 1.5, 0, 0, 0, 0, 0,
     0, 1.06},
    {19, "Atacado Grandes Volumes", "CO", true, 1, false,
     "IF(forma_apuracao = 1,\n   preco_base * 0.97,\n   preco_base * (1 - percentual_investimento/100))", 0, 0, 2, 0,
     0, 0, 0, 0, 0, 0.975},
};

TableRec childTable(const ChildDef& d, int company) {
    TableRec t;
    t.company = company;
    t.number = d.number;
    t.description = d.description;
    t.priceType = d.priceType;
    t.follows = d.follows;
    t.type = d.type;
    t.cancelled = d.cancelled;
    t.formula = d.formula;
    t.commission = d.commission;
    t.margin = d.margin;
    t.investment = d.investment;
    t.contractFee = d.contractFee;
    t.paymentTerm = d.paymentTerm;
    t.taxes = d.taxes;
    t.freightKg = d.freightKg;
    t.freightTon = d.freightTon;
    t.kilometres = d.kilometres;
    t.factor = d.factor;
    return t;
}

TableRec referenceTable(int company, int number, const char* description, const char* priceType) {
    TableRec t;
    t.company = company;
    t.number = number;
    t.description = description;
    t.priceType = priceType;
    return t;
}

std::optional<double> itemMargin(Random& random) {
    const double r = random.unit();
    if (r < 0.55)
        return 0.0;
    if (r < 0.8)
        return std::nullopt;
    return static_cast<double>(random.between(5, 25));
}

}  // namespace

void DemoWriter::writePriceTables() {
    Random random = random_.fork(2);
    const auto newItem = [&](int product, double price) {
        return ItemRec{nextItemSeq_++, product, price, std::nullopt, itemMargin(random)};
    };
    // A reference table: most principal products of the company, priced from
    // the list price; a few items without a price yet.
    const auto fillReference = [&](TableRec& t, double coverage, double priceFactor) {
        for (size_t p = 0; p < products_.size(); ++p) {
            const bool principal = products_[p].principal.value_or(1) != 0;
            if (!random.chance(principal ? coverage : coverage * 0.4))
                continue;
            const double price =
                random.chance(0.01) ? 0.0 : round2(products_[p].listPrice * priceFactor * random.real(0.98, 1.03));
            t.items.push_back(newItem(static_cast<int>(p), price));
        }
    };
    // A derived table: most products of its base at about the formula's
    // price, and a few products its base does not have.
    const auto fillChild = [&](TableRec& child, const TableRec& base, double coverage, Random& draw) {
        std::vector<bool> inBase(products_.size(), false);
        for (const ItemRec& item : base.items) {
            inBase[item.product] = true;
            if (draw.chance(coverage))
                child.items.push_back(newItem(item.product, round2(item.price * child.factor * draw.real(0.97, 1.03))));
        }
        const size_t extra = std::max<size_t>(2, base.items.size() / 40);
        for (size_t n = 0; n < extra; ++n) {
            const size_t p = draw.below(products_.size());
            if (inBase[p])
                continue;
            inBase[p] = true;
            child.items.push_back(newItem(static_cast<int>(p), round2(products_[p].listPrice * child.factor)));
        }
    };
    const auto addChildWith = [&](int baseIndex, TableRec child, double coverage, Random& draw) {
        child.base = baseIndex;
        const int index = addTable(std::move(child));
        fillChild(tables_[index], tables_[baseIndex], coverage, draw);
        return index;
    };
    const auto addChild = [&](int baseIndex, TableRec child, double coverage) {
        return addChildWith(baseIndex, std::move(child), coverage, random);
    };

    // Company 1: the main reference table with its children and grandchildren.
    const int main = addTable(referenceTable(1, 1, "Tabela Base Atacado", "CO"));
    fillReference(tables_[main], 0.92, 1.0);
    std::vector<int> mainChildren;
    for (int n = 0; n < spec_.mainChildTables; ++n)
        mainChildren.push_back(addChild(main, childTable(kMainChildren[n], 1), 0.85));
    TableRec north = childTable({100, "Atacado Interior - Região Norte", "CO", true, 1, false,
                                 "preco_base * (1 + percentual_margem/100) + frete_kg", 0, 3, 0, 0, 0, 0, 0.6, 0, 0,
                                 1.04},
                                1);
    addChild(mainChildren[0], std::move(north), 0.8);
    TableRec restaurants = childTable({110, "Food Service - Restaurantes", "UN", true, 3, false,
                                       "ROUND(preco_base * 1.04, 2)", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.04},
                                      1);
    addChild(mainChildren[1], std::move(restaurants), 0.8);

    // Company 1, retail: a child whose formula the host's editor marked
    // invalid, with the formula as it was left (an unclosed parenthesis).
    const int retail = addTable(referenceTable(1, 2, "Tabela Base Varejo", "UN"));
    fillReference(tables_[retail], 0.5, 1.12);
    addChild(retail, childTable({20, "Varejo Lojas Próprias", "UN", true, 1, false,
                                 "ROUND(preco_base * (1 + percentual_margem/100), 2)", 0, 5, 0, 0, 0, 0, 0, 0, 0, 1.05},
                                1),
             0.9);
    TableRec convenience = childTable({21, "Varejo Conveniência", "UN", true, 1, false,
                                       "preco_base * (1 + percentual_margem/100", 0, 15, 0, 0, 0, 0, 0, 0, 0, 1.15},
                                      1);
    convenience.formulaValid = false;
    addChild(retail, std::move(convenience), 0.6);

    // Company 1, special terms: no children; one product priced twice, for
    // cash and for the 30/60/90 days condition.
    const int special = addTable(referenceTable(1, 3, "Tabela Especial Prazo", "UN"));
    for (int n = 0; n < 40; ++n) {
        const int p = static_cast<int>(random.below(products_.size()));
        tables_[special].items.push_back(newItem(p, round2(products_[p].listPrice * 1.07)));
    }
    {
        const int p = tables_[special].items.front().product;
        ItemRec termItem = newItem(p, round2(products_[p].listPrice * 1.11));
        termItem.condition = 5;
        tables_[special].items.push_back(termItem);
    }

    // Company 2: a child whose formula divides by zero for the items whose
    // own margin adds up to 100% with commission and taxes.
    const int campinas = addTable(referenceTable(2, 1, "Tabela Base Campinas", "CO"));
    fillReference(tables_[campinas], 0.85, 1.03);
    addChild(campinas, childTable({10, "Campinas Atacado", "CO", true, 1, false,
                                   "preco_base * (1 + (percentual_margem - percentual_investimento)/100)", 0, 9, 2, 0, 0,
                                   0, 0, 0, 0, 1.07},
                                  2),
             0.85);
    const int campinasFood = addChild(
        campinas,
        childTable({11, "Campinas Food Service", "UN", true, 3, false,
                    "ROUND(preco_base/(1-(percentual_comissao+percentual_imposto+percentual_margem)/100),2)", 5, 10, 0,
                    0, 0, 12, 0, 0, 0, 1.37},
                   2),
        0.8);
    {
        auto& items = tables_[campinasFood].items;
        for (size_t n = 2; n < items.size(); n += 50)
            items[n].margin = 83.0;
    }

    // Company 3.
    const int ribeirao = addTable(referenceTable(3, 1, "Tabela Base Ribeirão Preto", "CO"));
    fillReference(tables_[ribeirao], 0.7, 1.05);
    addChild(ribeirao, childTable({10, "Ribeirão Atacado", "CO", true, 1, false,
                                   "IF(permite_desconto = 1,\n   preco_base * 1.08,\n   preco_base * 1.05)", 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 1.065},
                                  3),
             0.85);

    // Company 1, main table: a contract table priced by hand, which keeps its
    // base but does not follow it (ATUALIZA_CONFORME_TABELA_BASE 0). Drawn
    // apart, so that the tables above keep their content.
    Random contracts = random_.fork(7);
    addChildWith(main,
                 childTable({30, "Contrato Prefeituras (preço fixo)", "CO", false, 5, false,
                             "preco_base * (1 + percentual_margem/100)", 0, 7, 0, 0, 0, 0, 0, 0, 0, 1.07},
                            1),
                 0.6, contracts);

    for (TableRec& t : tables_)
        writeTable(t);
}

void DemoWriter::writeTable(TableRec& t) {
    Random random = random_.fork(100 + t.seq);
    BulkInsert table(db_, "KALDO_VEN.TABELA_PRECO",
                     {"SEQUENCIAL_TABELA_PRECO", "CODIGO_EMPRESA", "NUMERO_TABELA", "DESCRICAO", "FORMULA_VALIDA",
                      "CANCELADO", "TIPO_PRECO", "SEQUENCIAL_TABELA_BASE", "ATUALIZA_CONFORME_TABELA_BASE",
                      "ID_TIPO_TABELA", "FORMULA", "PERCENTUAL_COMISSAO", "PERCENTUAL_MARGEM",
                      "PERCENTUAL_INVESTIMENTOS", "PERCENTUAL_TAXA_CONTRATUAL", "PERCENTUAL_PRAZO_PAGAMENTO",
                      "PERCENTUAL_IMPOSTOS", "FRETE_KG", "FRETE_TONELADA", "QUANTIDADE_KM", "DATA_CADASTRO"});
    table.insert(t.seq, t.company, t.number, t.description, t.formulaValid ? "S" : "N", t.cancelled ? 1 : 0,
                 t.priceType, t.base >= 0 ? std::optional<int>(tables_[t.base].seq) : std::nullopt,
                 t.follows ? 1 : 0, t.type, t.formula.empty() ? std::nullopt : std::optional<std::string>(t.formula),
                 t.commission, t.margin, t.investment, t.contractFee, t.paymentTerm, t.taxes, t.freightKg,
                 t.freightTon, t.kilometres, today_ - random.between(200, 900));

    BulkInsert item(db_, "KALDO_VEN.ITEM_PRECO",
                    {"SEQUENCIAL_ITEM_PRECO", "SEQUENCIAL_TABELA_PRECO", "SEQUENCIAL_PRODUTO", "PRECO",
                     "SEQUENCIAL_CONDICAO_PAGAMENTO", "PERCENTUAL_MARGEM", "PERMITE_DESCONTO", "CALCULO_AUTOMATICO",
                     "COMISSAO", "DESCONTO", "ALTERADO", "VENDA_LIBERADA", "PERMITE_ALTERAR_PRECO", "ALTERADO2",
                     "PRECO_CUSTO", "SOB_CONSULTA", "FORMA_APURACAO", "FATOR_APURACAO", "VENCIMENTO_CUSTO"});
    static const double kCommissions[] = {0, 1, 1.5, 2, 3};
    static const double kDiscounts[] = {0, 0, 2, 3, 5};
    for (const ItemRec& i : t.items) {
        const ProductRec& p = products_[i.product];
        const double r = random.unit();
        const Flag released = r < 0.85 ? Flag{1} : r < 0.95 ? Flag{0} : Flag::none();
        const double s = random.unit();
        const Flag onRequest = s < 0.92 ? Flag{0} : s < 0.95 ? Flag{1} : Flag::none();
        const double f = random.unit();
        const int measure = f < 0.6 ? 0 : f < 0.85 ? 1 : f < 0.97 ? 2 : 3;
        item.insert(i.seq, t.seq, p.seq, i.price, i.condition, i.margin, random.chance(0.7) ? 1 : 0, 1,
                    kCommissions[random.below(5)], kDiscounts[random.below(5)], 0, released,
                    random.chance(0.4) ? 1 : 0, 0, p.cost, onRequest, measure, measure == 0 ? 1.0 : p.kilos,
                    random.chance(0.6) ? std::optional<double>(today_ + random.between(15, 120)) : std::nullopt);
    }
}

std::vector<int> DemoWriter::companyProducts(int company) const {
    for (const TableRec& t : tables_)
        if (t.company == company && t.base < 0 && t.number == 1) {
            std::vector<int> list;
            for (const ItemRec& i : t.items)
                list.push_back(i.product);
            return list;
        }
    return {};
}

}  // namespace hostdb::demo
