// The path of a product's price through the applications of the history
// page's period, from the history's rows alone.
#include "pricing/history/CaminhoPreco.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace pricing::history {
void PrintTo(const PontoPreco& p, std::ostream* os) { *os << "{" << p.data << ", " << p.preco << "}"; }
}  // namespace pricing::history

namespace {

using pricing::history::CaminhoPreco;
using pricing::history::HistoryEntry;
using pricing::history::HistoryProduct;
using pricing::history::PontoPreco;

HistoryEntry entrada(int id, double data) {
    HistoryEntry e;
    e.ID_HISTORICO_PRECIFICACAO = db::Value::integer(id);
    e.DATA = db::Value::dateTime(data);
    return e;
}

db::Value preco(std::optional<double> v) { return v ? db::Value::number(*v) : db::Value(); }

HistoryProduct linha(int key, int entry, int item, std::optional<double> anterior, std::optional<double> ajustado) {
    HistoryProduct p;
    p.HIST_PRECIFICACAO_PROD = db::Value::integer(key);
    p.ID_HISTORICO_PRECIFICACAO = db::Value::integer(entry);
    p.SEQUENCIAL_ITEM_PRECO = db::Value::integer(item);
    p.PRECO_ANTERIOR = preco(anterior);
    p.PRECO_AJUSTADO = preco(ajustado);
    p.CODIGO_PRODUTO = db::Value::text(std::to_string(100000 + item));
    p.DESCRICAO_PRODUTO = db::Value::text("ARROZ TIPO " + std::to_string(item));
    return p;
}

// Three applications over a week; entry 7 was written after entry 8 by the
// key but dated earlier (a server clock put back), and item 2 is another
// product that never enters item 1's path.
class CaminhoPrecoTest : public ::testing::Test {
protected:
    std::vector<HistoryEntry> entries{entrada(5, 45000.25), entrada(8, 45006.5), entrada(7, 45003.75)};
    std::vector<HistoryProduct> products{
        linha(50, 5, 1, 10.00, 11.50), linha(51, 5, 2, 3.00, 3.30),
        linha(70, 7, 1, 11.50, 10.99), linha(80, 8, 2, 3.30, 3.10),
        linha(81, 8, 1, 10.99, 12.49),
    };
};

TEST_F(CaminhoPrecoTest, StepsFromThePreviousPriceThroughEachApplicationByDate) {
    // From the last row of item 1: the path is the same whichever row is current.
    for (int current : {0, 2, 4}) {
        const CaminhoPreco c = pricing::history::MontaCaminho(entries, products, current);
        EXPECT_EQ(c.codigoProduto, "100001");
        EXPECT_EQ(c.descricaoProduto, "ARROZ TIPO 1");
        ASSERT_TRUE(c.precoInicial);
        EXPECT_EQ(*c.precoInicial, (PontoPreco{45000.25, 10.00}));
        EXPECT_EQ(c.aplicacoes,
                  (std::vector<PontoPreco>{{45000.25, 11.50}, {45003.75, 10.99}, {45006.5, 12.49}}));
        EXPECT_EQ(c.degraus(), (std::vector<PontoPreco>{{45000.25, 10.00},
                                                        {45000.25, 11.50},
                                                        {45003.75, 11.50},
                                                        {45003.75, 10.99},
                                                        {45006.5, 10.99},
                                                        {45006.5, 12.49}}));
        EXPECT_EQ(c.menorPreco(), 10.00);
        EXPECT_EQ(c.maiorPreco(), 12.49);
    }
}

TEST_F(CaminhoPrecoTest, SameDateInTheOrderWrittenAndRowsWithoutAnAdjustedPriceLeftOut) {
    entries.push_back(entrada(9, 45006.5));   // same moment as entry 8, written after it
    products.push_back(linha(90, 9, 1, 12.49, 12.99));
    products.push_back(linha(91, 9, 1, 12.99, std::nullopt));
    // A row of an application outside the list (its table deleted) is left out.
    products.push_back(linha(99, 42, 1, 1.00, 1.00));
    const CaminhoPreco c = pricing::history::MontaCaminho(entries, products, 0);
    ASSERT_EQ(c.aplicacoes.size(), 4u);
    EXPECT_EQ(c.aplicacoes[2], (PontoPreco{45006.5, 12.49}));
    EXPECT_EQ(c.aplicacoes[3], (PontoPreco{45006.5, 12.99}));
    EXPECT_EQ(c.maiorPreco(), 12.99);
}

TEST_F(CaminhoPrecoTest, NoPreviousPriceStartsAtTheFirstApplication) {
    products[0].PRECO_ANTERIOR = db::Value();
    const CaminhoPreco c = pricing::history::MontaCaminho(entries, products, 0);
    EXPECT_FALSE(c.precoInicial);
    const auto steps = c.degraus();
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps.front(), (PontoPreco{45000.25, 11.50}));
    EXPECT_EQ(c.menorPreco(), 10.99);
}

TEST_F(CaminhoPrecoTest, AnotherProductsPathAndOutOfRange) {
    const CaminhoPreco uma = pricing::history::MontaCaminho(entries, products, 1);
    EXPECT_EQ(uma.degraus(), (std::vector<PontoPreco>{{45000.25, 3.00}, {45000.25, 3.30}, {45006.5, 3.30},
                                                       {45006.5, 3.10}}));
    for (int outside : {-1, 5}) {
        const CaminhoPreco nenhum = pricing::history::MontaCaminho(entries, products, outside);
        EXPECT_TRUE(nenhum.vazio());
        EXPECT_TRUE(nenhum.degraus().empty());
        EXPECT_EQ(nenhum.maiorPreco(), 0);
    }
}

}  // namespace
