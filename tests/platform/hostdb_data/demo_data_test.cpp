// The demo database: the same seed gives the same content, the data hold
// together and carry every case the pricing screen treats differently, the
// settings files let the demo user in, and a failed build leaves nothing.
#include "HostdbDataSupport.h"

#include "platform/hostdb/DemoData.h"
#include "platform/hostdb/demo/DemoBuild.h"
#include "platform/text/DateTime.h"
#include "support/DemoDb.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using namespace hostdbtest;

namespace {

constexpr double kToday = 45900;

unsigned modeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

std::map<std::string, std::string> settingsOf(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

TEST(DemoGenerator, SameSeedSameContentOtherSeedOtherContent) {
    testsupport::TempDir dir;
    hostdb::DemoOptions options;
    options.seed = 7;
    hostdb::demo::buildDemoDatabase(dir.file("a"), options, kToday);
    hostdb::demo::buildDemoDatabase(dir.file("b"), options, kToday);
    options.seed = 8;
    hostdb::demo::buildDemoDatabase(dir.file("c"), options, kToday);
    const std::string a = contentDigest(dir.file("a"));
    EXPECT_EQ(a, contentDigest(dir.file("b")));
    EXPECT_NE(a, contentDigest(dir.file("c")));
}

struct Check {
    const char* name;
    const char* countSql;
    bool wantRows;   // true: at least one row counted; false: none
};

// What must hold in any demo database: references that resolve, and the
// cases the screen treats differently.
const Check kChecks[] = {
    {"every child table's base exists",
     "SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO c WHERE c.SEQUENCIAL_TABELA_BASE IS NOT NULL AND NOT EXISTS "
     "(SELECT 1 FROM KALDO_VEN.TABELA_PRECO b WHERE b.SEQUENCIAL_TABELA_PRECO = c.SEQUENCIAL_TABELA_BASE)", false},
    {"every item's table exists",
     "SELECT COUNT(*) FROM KALDO_VEN.ITEM_PRECO i WHERE NOT EXISTS (SELECT 1 FROM KALDO_VEN.TABELA_PRECO t "
     "WHERE t.SEQUENCIAL_TABELA_PRECO = i.SEQUENCIAL_TABELA_PRECO)", false},
    {"every item's product exists",
     "SELECT COUNT(*) FROM KALDO_VEN.ITEM_PRECO i WHERE NOT EXISTS (SELECT 1 FROM KALDO_VEN.PRODUTO p "
     "WHERE p.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO)", false},
    {"every product's material and line exist",
     "SELECT COUNT(*) FROM KALDO_VEN.PRODUTO p WHERE NOT EXISTS (SELECT 1 FROM KALDO_MAT.MATERIAL m "
     "WHERE m.CODIGO_MATERIAL = p.CODIGO_MATERIAL) OR NOT EXISTS (SELECT 1 FROM KALDO_VEN.LINHA l "
     "WHERE l.SEQUENCIAL_LINHA = p.SEQUENCIAL_LINHA)", false},
    {"every material's family exists",
     "SELECT COUNT(*) FROM KALDO_MAT.MATERIAL m WHERE NOT EXISTS (SELECT 1 FROM KALDO_MAT.FAMILIA f "
     "WHERE f.CODIGO_FAMILIA = m.CODIGO_FAMILIA)", false},
    {"every invoiced product exists",
     "SELECT COUNT(*) FROM KALDO_VEN.ITEM_NOTA_FISCAL i WHERE NOT EXISTS (SELECT 1 FROM KALDO_VEN.PRODUTO p "
     "WHERE p.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO)", false},
    {"every lot's product exists",
     "SELECT COUNT(*) FROM KALDO_PCP.LOTE_ENTRADA l WHERE NOT EXISTS (SELECT 1 FROM KALDO_VEN.PRODUTO p "
     "WHERE p.SEQUENCIAL_PRODUTO = l.SEQUENCIAL_PRODUTO)", false},
    {"availability rows are of products of their material",
     "SELECT COUNT(*) FROM KALDO_MAT.SALDO_COMERCIAL s JOIN KALDO_VEN.PRODUTO p "
     "ON p.SEQUENCIAL_PRODUTO = s.SEQUENCIAL_PRODUTO WHERE p.CODIGO_MATERIAL <> s.CODIGO_MATERIAL", false},
    {"history rows name existing items",
     "SELECT COUNT(*) FROM KALDO_VEN.HIST_PRECIFICACAO_PROD h WHERE NOT EXISTS (SELECT 1 FROM KALDO_VEN.ITEM_PRECO i "
     "WHERE i.SEQUENCIAL_ITEM_PRECO = h.SEQUENCIAL_ITEM_PRECO)", false},
    {"a table whose formulas are marked invalid",
     "SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO WHERE FORMULA_VALIDA = 'N'", true},
    {"a cancelled table", "SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO WHERE CANCELADO = 1", true},
    {"a cancelled child table of the main table that would otherwise follow it",
     "SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO c JOIN KALDO_VEN.TABELA_PRECO b "
     "ON b.SEQUENCIAL_TABELA_PRECO = c.SEQUENCIAL_TABELA_BASE WHERE b.CODIGO_EMPRESA = 1 AND b.NUMERO_TABELA = 1 "
     "AND c.CANCELADO = 1 AND c.ATUALIZA_CONFORME_TABELA_BASE = 1", true},
    {"a child table of the main table, not cancelled, that does not follow it",
     "SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO c JOIN KALDO_VEN.TABELA_PRECO b "
     "ON b.SEQUENCIAL_TABELA_PRECO = c.SEQUENCIAL_TABELA_BASE WHERE b.CODIGO_EMPRESA = 1 AND b.NUMERO_TABELA = 1 "
     "AND c.CANCELADO = 0 AND c.ATUALIZA_CONFORME_TABELA_BASE = 0", true},
    {"a child table without a formula",
     "SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO WHERE SEQUENCIAL_TABELA_BASE IS NOT NULL AND FORMULA IS NULL", true},
    {"a formula on several lines",
     "SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO WHERE instr(FORMULA, char(10)) > 0", true},
    {"a formula with IF", "SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO WHERE FORMULA LIKE 'IF(%'", true},
    {"a grandchild table",
     "SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO g JOIN KALDO_VEN.TABELA_PRECO c "
     "ON c.SEQUENCIAL_TABELA_PRECO = g.SEQUENCIAL_TABELA_BASE WHERE c.SEQUENCIAL_TABELA_BASE IS NOT NULL", true},
    {"price types CO and UN",
     "SELECT COUNT(DISTINCT TIPO_PRECO) FROM KALDO_VEN.TABELA_PRECO WHERE TIPO_PRECO IN ('CO', 'UN') "
     "HAVING COUNT(DISTINCT TIPO_PRECO) = 2", true},
    {"items with margin 0", "SELECT COUNT(*) FROM KALDO_VEN.ITEM_PRECO WHERE PERCENTUAL_MARGEM = 0", true},
    {"items without margin", "SELECT COUNT(*) FROM KALDO_VEN.ITEM_PRECO WHERE PERCENTUAL_MARGEM IS NULL", true},
    {"items with their own margin", "SELECT COUNT(*) FROM KALDO_VEN.ITEM_PRECO WHERE PERCENTUAL_MARGEM > 0", true},
    {"a child item whose margin makes its formula divide by zero",
     "SELECT COUNT(*) FROM KALDO_VEN.ITEM_PRECO i JOIN KALDO_VEN.TABELA_PRECO t "
     "ON t.SEQUENCIAL_TABELA_PRECO = i.SEQUENCIAL_TABELA_PRECO "
     "WHERE t.PERCENTUAL_COMISSAO + t.PERCENTUAL_IMPOSTOS + i.PERCENTUAL_MARGEM = 100", true},
    {"products only in a child table",
     "SELECT COUNT(*) FROM KALDO_VEN.ITEM_PRECO i JOIN KALDO_VEN.TABELA_PRECO t "
     "ON t.SEQUENCIAL_TABELA_PRECO = i.SEQUENCIAL_TABELA_PRECO WHERE t.SEQUENCIAL_TABELA_BASE IS NOT NULL "
     "AND NOT EXISTS (SELECT 1 FROM KALDO_VEN.ITEM_PRECO b WHERE b.SEQUENCIAL_TABELA_PRECO = t.SEQUENCIAL_TABELA_BASE "
     "AND b.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO)", true},
    {"products only in a base table",
     "SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO c JOIN KALDO_VEN.ITEM_PRECO b "
     "ON b.SEQUENCIAL_TABELA_PRECO = c.SEQUENCIAL_TABELA_BASE WHERE b.PRECO > 0 AND NOT EXISTS "
     "(SELECT 1 FROM KALDO_VEN.ITEM_PRECO i WHERE i.SEQUENCIAL_TABELA_PRECO = c.SEQUENCIAL_TABELA_PRECO "
     "AND i.SEQUENCIAL_PRODUTO = b.SEQUENCIAL_PRODUTO)", true},
    {"a product priced twice in one table",
     "SELECT COUNT(*) FROM (SELECT 1 FROM KALDO_VEN.ITEM_PRECO GROUP BY SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO "
     "HAVING COUNT(*) > 1)", true},
    {"products not principal", "SELECT COUNT(*) FROM KALDO_VEN.PRODUTO WHERE PRINCIPAL = 0", true},
    {"principal products marked 1", "SELECT COUNT(*) FROM KALDO_VEN.PRODUTO WHERE PRINCIPAL = 1", true},
    {"principal products left empty", "SELECT COUNT(*) FROM KALDO_VEN.PRODUTO WHERE PRINCIPAL IS NULL", true},
    {"units KG, UN and CX",
     "SELECT COUNT(DISTINCT CODIGO_UNIDADE_MEDIDA) FROM KALDO_VEN.PRODUTO HAVING COUNT(DISTINCT CODIGO_UNIDADE_MEDIDA) = 3",
     true},
    {"a product whose group is not in its material's family",
     "SELECT COUNT(*) FROM KALDO_VEN.PRODUTO p JOIN KALDO_MAT.MATERIAL m ON m.CODIGO_MATERIAL = p.CODIGO_MATERIAL "
     "WHERE NOT EXISTS (SELECT 1 FROM KALDO_MAT.GRUPO g WHERE g.CODIGO_FAMILIA = m.CODIGO_FAMILIA "
     "AND g.CODIGO_GRUPO = p.CODIGO_GRUPO)", true},
    {"blocked materials", "SELECT COUNT(*) FROM KALDO_MAT.MATERIAL WHERE SITUACAO = 'B'", true},
    {"materials not for sale", "SELECT COUNT(*) FROM KALDO_MAT.MATERIAL WHERE TIPO_MATERIAL <> 'P'", true},
    {"inactive warehouses", "SELECT COUNT(*) FROM KALDO_MAT.ALMOXARIFADO WHERE ATIVO = 0", true},
    {"a company without a default warehouse",
     "SELECT COUNT(*) FROM KALDO_VEN.PARAMETROS WHERE ALMOXARIFADO_PADRAO IS NULL", true},
    {"commercial stock by balance and by lots (S, F, C)",
     "SELECT COUNT(DISTINCT FORMA_ESTOQUE_COMERCIAL) FROM KALDO_VEN.PARAMETROS HAVING COUNT(DISTINCT FORMA_ESTOQUE_COMERCIAL) = 3",
     true},
    {"every switch on somewhere and off elsewhere",
     "SELECT 1 WHERE (SELECT COUNT(*) FROM (SELECT MAX(PERMITE_DESCONTO = 1) a, MAX(COALESCE(PERMITE_DESCONTO, 0) <> 1) b, "
     "MAX(VENDA_LIBERADA = 1) c, MAX(COALESCE(VENDA_LIBERADA, 0) <> 1) d, "
     "MAX(PERMITE_ALTERAR_PRECO_VENDA = 1) e, MAX(COALESCE(PERMITE_ALTERAR_PRECO_VENDA, 0) <> 1) f, "
     "MAX(SOBCONSULTA = 1) g, MAX(COALESCE(SOBCONSULTA, 0) <> 1) h, "
     "MAX(FORMA_APURACAO_VOLUME_VENDIDO = 1) i, MAX(COALESCE(FORMA_APURACAO_VOLUME_VENDIDO, 0) <> 1) j, "
     "MAX(INSERE_PRODUTO_BASE = 1) k, MAX(COALESCE(INSERE_PRODUTO_BASE, 0) <> 1) l, "
     "MAX(EXCLUI_PRODUTO_BASE = 1) m, MAX(COALESCE(EXCLUI_PRODUTO_BASE, 0) <> 1) n FROM KALDO_VEN.PARAMETROS) "
     "WHERE a AND b AND c AND d AND e AND f AND g AND h AND i AND j AND k AND l AND m AND n) = 1", true},
    {"current stock balances", "SELECT COUNT(*) FROM KALDO_MAT.SALDO_ESTOQUE", true},
    {"open entry lots", "SELECT COUNT(*) FROM KALDO_PCP.LOTE_ENTRADA WHERE CANCELADO = 0 AND EXPEDIDO = 0", true},
    {"cancelled entry lots", "SELECT COUNT(*) FROM KALDO_PCP.LOTE_ENTRADA WHERE CANCELADO = 1", true},
    {"shipped entry lots", "SELECT COUNT(*) FROM KALDO_PCP.LOTE_ENTRADA WHERE EXPEDIDO = 1", true},
    {"goods in transit", "SELECT COUNT(*) FROM KALDO_MAT.SALDO_COMERCIAL WHERE PESO_TRANSITO > 0", true},
    {"availability booked for a sister company",
     "SELECT COUNT(*) FROM KALDO_MAT.SALDO_COMERCIAL s JOIN KALDO_MAT.ALMOXARIFADO a "
     "ON a.CODIGO_ALMOXARIFADO = s.CODIGO_ALMOXARIFADO WHERE a.CODIGO_EMPRESA <> s.CODIGO_EMPRESA", true},
    {"average costs", "SELECT COUNT(*) FROM KALDO_MAT.CUSTO_MATERIAL", true},
    {"open purchase orders with pending quantities",
     "SELECT COUNT(*) FROM KALDO_MAT.ITEM_COMPRA i JOIN KALDO_MAT.ORDEM_COMPRA o USING (ANO_ORDEM_COMPRA, "
     "NUMERO_ORDEM_COMPRA) WHERE o.SITUACAO = 'A' AND i.QUANTIDADE > i.QUANTIDADE_RECEBIDA", true},
    {"open requisitions", "SELECT COUNT(*) FROM KALDO_MAT.SOLICITACAO_COMPRA WHERE SITUACAO = 'A'", true},
    {"sales and returns invoiced",
     "SELECT COUNT(DISTINCT OPERACAO_CATEGORIA) FROM KALDO_VEN.NOTA_FISCAL WHERE OPERACAO_CATEGORIA IN ('V', 'R') "
     "HAVING COUNT(DISTINCT OPERACAO_CATEGORIA) = 2", true},
    {"other operations invoiced",
     "SELECT COUNT(*) FROM KALDO_VEN.NOTA_FISCAL WHERE OPERACAO_CATEGORIA NOT IN ('V', 'R')", true},
    {"cancelled and rejected invoices",
     "SELECT COUNT(DISTINCT SITUACAO_NOTA) FROM KALDO_VEN.NOTA_FISCAL WHERE SITUACAO_NOTA IN ('C', 'R') "
     "HAVING COUNT(DISTINCT SITUACAO_NOTA) = 2", true},
    {"past applications of prices", "SELECT COUNT(*) FROM KALDO_VEN.HIST_PRECIFICACAO_PROD", true},
};

class SharedDemoTest : public ::testing::Test {
protected:
    const hostdb::DemoSettings& demo = testsupport::sharedSmallDemo();
};

TEST_F(SharedDemoTest, DataHoldTogetherAndCoverTheCases) {
    RawServer server(demo.folder);
    for (const Check& check : kChecks) {
        const auto rows = server.rows(check.countSql);
        const bool counted = !rows.empty() && rows[0][0] != "0";
        EXPECT_EQ(counted, check.wantRows) << check.name;
    }
}

TEST_F(SharedDemoTest, SmallScaleHasAFewHundredItemsPerReferenceTable) {
    RawServer server(demo.folder);
    const auto counts = server.rows(
        "SELECT COUNT(*) FROM KALDO_VEN.ITEM_PRECO i JOIN KALDO_VEN.TABELA_PRECO t "
        "ON t.SEQUENCIAL_TABELA_PRECO = i.SEQUENCIAL_TABELA_PRECO "
        "WHERE t.SEQUENCIAL_TABELA_BASE IS NULL AND t.NUMERO_TABELA = 1 GROUP BY t.SEQUENCIAL_TABELA_PRECO");
    ASSERT_EQ(counts.size(), 3u);   // one main table per company
    for (const auto& c : counts) {
        EXPECT_GE(std::stoi(c[0]), 200);
        EXPECT_LE(std::stoi(c[0]), 600);
    }
}

TEST_F(SharedDemoTest, DatesFollowTheServersToday) {
    RawServer server(demo.folder);
    const double today = std::floor(text::nowUtc());
    const double lastInvoice = server.number("SELECT MAX(DATA_FATURAMENTO) FROM KALDO_VEN.NOTA_FISCAL");
    const double firstInvoice = server.number("SELECT MIN(DATA_FATURAMENTO) FROM KALDO_VEN.NOTA_FISCAL");
    // One day of slack: the shared database may have been built before midnight.
    EXPECT_GE(lastInvoice, today - 3);
    EXPECT_LE(lastInvoice, today);
    EXPECT_GE(firstInvoice, today - 366);
    EXPECT_LE(firstInvoice, today - 350);
}

TEST_F(SharedDemoTest, TheMainTableFillsAWorksheetInTheDefaultWarehouse) {
    RawServer server(demo.folder);
    hostdb::SessionState state;
    state.user = demo.user;
    state.roleEnabled = true;
    server.registerObjects(state);
    const double today = server.number("SELECT MAX(DATA_SALDO) + 1 FROM KALDO_MAT.SALDO_ESTOQUE");
    const std::string day = std::to_string(today);
    const double listed = server.number(
        "SELECT COUNT(DISTINCT i.SEQUENCIAL_ITEM_PRECO) FROM KALDO_VEN.ITEM_PRECO i "
        "JOIN KALDO_VEN.PRODUTO p ON p.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO "
        "JOIN KALDO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_COMERCIAL_DISPONIVEL(1, p.CODIGO_MATERIAL, " + day + ", " + day +
        ") c ON c.SEQUENCIAL_PRODUTO = p.SEQUENCIAL_PRODUTO "
        "AND c.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KALDO.EMPRESAS_PERMITIDAS) "
        "WHERE i.SEQUENCIAL_TABELA_PRECO = 1");
    const double items = server.number("SELECT COUNT(*) FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_TABELA_PRECO = 1");
    EXPECT_GT(listed, items * 0.6);
    EXPECT_LT(listed, items);   // some products are not kept in the warehouse
    EXPECT_GT(server.number("SELECT COUNT(*) FROM KALDO_VEN.V_RELACAO_FATURAMENTO WHERE CODIGO_EMPRESA = 1 "
                            "AND OPERACAO_CATEGORIA IN ('V', 'R') AND SITUACAO_NOTA NOT IN ('C', 'R') "
                            "AND DATA_FATURAMENTO BETWEEN " + std::to_string(today - 90) + " AND " + std::to_string(today - 1)),
              1000);
}

TEST_F(SharedDemoTest, SettingsFilesLetTheDemoUserIn) {
    const std::string ini = testsupport::readFile(demo.settingsFile);
    // The host's text format: every line ends with CR LF.
    EXPECT_EQ(std::count(ini.begin(), ini.end(), '\n'), 4);
    EXPECT_EQ(std::regex_replace(ini, std::regex("\r\n"), "").find_first_of("\r\n"), std::string::npos);
    const auto values = settingsOf(ini);
    EXPECT_EQ(values.at("SERVER NAME"), demo.folder);
    EXPECT_EQ(values.at("USER NAME"), demo.user);
    EXPECT_EQ(values.at("PASSWORD"), demo.password);
    EXPECT_EQ(values.at("DEFAULT COMPANY"), "1");
    const std::string rolePassword = settingsOf(testsupport::readFile(demo.moduleSettingsFile)).at("ROLE PASSWORD");
    EXPECT_EQ(rolePassword, demo.rolePassword);
    EXPECT_TRUE(std::regex_match(rolePassword, std::regex("[A-Z][A-Z0-9]{28}"))) << rolePassword;
    EXPECT_EQ(modeOf(demo.settingsFile), 0600u);
    EXPECT_EQ(modeOf(demo.moduleSettingsFile), 0600u);

    auto session = logon(values.at("SERVER NAME"), values.at("USER NAME"), values.at("PASSWORD"));
    query(*session, "SET ROLE KALDO_USER IDENTIFIED BY " + rolePassword);
    const auto companies = query(*session, "SELECT CODIGO_EMPRESA FROM KALDO.EMPRESAS_PERMITIDAS ORDER BY 1");
    ASSERT_EQ(companies.size(), 2u);
    EXPECT_EQ(companies[0][0].asInteger(), 1);
    EXPECT_EQ(companies[1][0].asInteger(), 2);
}

TEST(DemoCopy, SequencesStartAfterTheGeneratedKeys) {
    const testsupport::DemoCopy copy = testsupport::copySmallDemo();
    auto session = logon(copy.settings.folder, copy.settings.user, copy.settings.password);
    query(*session, "SET ROLE KALDO_USER IDENTIFIED BY " + copy.settings.rolePassword);
    const struct {
        const char* sequence;
        const char* maxKey;
    } cases[] = {
        {"KALDO_VEN.SQ_ITEM_PRECO", "SELECT MAX(SEQUENCIAL_ITEM_PRECO) M FROM KALDO_VEN.ITEM_PRECO"},
        {"KALDO_VEN.SQ_HISTORICO_PRECIFICACAO", "SELECT MAX(ID_HISTORICO_PRECIFICACAO) M FROM KALDO_VEN.HISTORICO_PRECIFICACAO"},
        {"KALDO_VEN.SQ_HIST_PRECIFICACAO_PROD", "SELECT MAX(HIST_PRECIFICACAO_PROD) M FROM KALDO_VEN.HIST_PRECIFICACAO_PROD"},
        {"KALDO_VEN.SQ_AJUSTE_PRECO", "SELECT MAX(ID_AJUSTE_PRECO) M FROM KALDO_VEN.AJUSTE_PRECO"},
    };
    for (const auto& c : cases) {
        const double max = single(*session, c.maxKey).asDouble();
        EXPECT_GT(max, 0) << c.sequence;
        EXPECT_EQ(single(*session, std::string("SELECT ") + c.sequence + ".NEXTVAL S FROM DUAL").asDouble(), max + 1)
            << c.sequence;
    }
}

TEST(DemoCreation, RefusesAFolderThatHoldsADatabase) {
    const testsupport::DemoCopy copy = testsupport::copySmallDemo();
    const std::string before = contentDigest(copy.settings.folder);
    const std::string ini = testsupport::readFile(copy.settings.settingsFile);
    EXPECT_THROW(hostdb::createDemoDatabase(copy.settings.folder, {}), std::runtime_error);
    EXPECT_EQ(contentDigest(copy.settings.folder), before);
    EXPECT_EQ(testsupport::readFile(copy.settings.settingsFile), ini);
}

TEST(DemoCreation, AFailedBuildLeavesNothingBehind) {
    testsupport::TempDir dir;
    hostdb::DemoOptions options;
    options.progress = [](const std::string& line) {
        if (line.find("notas fiscais") != std::string::npos)
            throw std::runtime_error("interrompido");
    };
    // A folder the build makes goes away with everything in it...
    EXPECT_THROW(hostdb::createDemoDatabase(dir.file("novo"), options), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir.file("novo")));
    // ...in a folder that was there, only what the build wrote goes.
    fs::create_directories(dir.file("existente"));
    std::ofstream(dir.file("existente/leia-me.txt")) << "notas";
    EXPECT_THROW(hostdb::createDemoDatabase(dir.file("existente"), options), std::runtime_error);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.file("existente")))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"leia-me.txt"});
}

TEST(DemoCreation, PasswordsAreFreshUpperCaseAndDigits) {
    const std::string a = hostdb::demo::generatePassword(29);
    EXPECT_TRUE(std::regex_match(a, std::regex("[A-Z][A-Z0-9]{28}"))) << a;
    EXPECT_NE(a, hostdb::demo::generatePassword(29));
}

}  // namespace
