/*
 * Holds the fixed word lists from which demo products are named: families with groups, items and
 * packs, plus product lines, brands and qualifiers. An item is written "name/ending" and a pack
 * label may contain "{o}"; itemName strips the ending, and packText puts it into the label so that
 * both agree in gender. "Picanha Bovina/a" with "Resfriad{o} KG" thus gives "Picanha Bovina" and
 * "Resfriada KG".
 */
#include "platform/hostdb/demo/Catalog.h"

#include <cstring>

namespace hostdb::demo {

namespace {

// Fresh and frozen meat sold by weight, in boxes and in trays.
const std::vector<PackDef> kMeatPacks = {
    {"Resfriad{o} KG", "KG", 1, "RESF", true},
    {"Congelad{o} KG", "KG", 1, "CONG", true},
    {"Resfriad{o} CX 20KG", "CX", 20, "CAIX", false},
    {"Porcionad{o} Bandeja 1KG", "UN", 1, "FATI", true},
};
// Each entry starts with the label, the unit, the content in kilograms and the code of a product
// line. A plain KG pack has content 1, the 10KG box has 10.
const std::vector<PackDef> kOffalPacks = {
    {"Congelad{o} KG", "KG", 1, "CONG", true},
    {"Congelad{o} CX 10KG", "CX", 10, "CAIX", true},
};
// Gram labels become fractions of a kilogram: 250G is 0.25. The bare "KG" label has no marker and
// stays as it is for every item.
const std::vector<PackDef> kSmokedPacks = {
    {"KG", "KG", 1, "RESF", true},
    {"Pacote 1KG", "UN", 1, "FATI", true},
    {"Fatiad{o} 250G", "UN", 0.25, "FATI", true},
};
// Shared by all three groups of family 3, so a change here reaches whole birds, cuts and turkey
// alike.
const std::vector<PackDef> kPoultryPacks = {
    {"Congelad{o} KG", "KG", 1, "CONG", true},
    {"Resfriad{o} KG", "KG", 1, "RESF", true},
    {"Congelad{o} Bandeja 1KG", "UN", 1, "FATI", true},
    {"Congelad{o} CX 20KG", "CX", 20, "CAIX", false},
};
// The sliced packs go to line FATI, while the whole piece and the grated pack stay in LACT.
const std::vector<PackDef> kCheesePacks = {
    {"Peça KG", "KG", 1, "LACT", true},
    {"Fatiad{o} 500G", "UN", 0.5, "FATI", true},
    {"Fatiad{o} 150G", "UN", 0.15, "FATI", true},
    {"Ralad{o} 100G", "UN", 0.1, "LACT", true},
};
const std::vector<PackDef> kButterPacks = {
    {"Pote 200G", "UN", 0.2, "LACT", true},
    {"Pote 500G", "UN", 0.5, "LACT", true},
    {"Balde 15KG", "KG", 15, "FOOD", true},
};
// The box holds twelve of the 170G pots: 12 x 0.17 = 2.04. Change both numbers together.
const std::vector<PackDef> kYogurtPacks = {
    {"Pote 170G", "UN", 0.17, "LACT", true},
    {"Garrafa 900G", "UN", 0.9, "LACT", true},
    {"CX 12UN", "CX", 2.04, "CAIX", true},
};
// Labels use the decimal comma, the numbers a point: "1,5KG" is 1.5.
const std::vector<PackDef> kCreamPacks = {
    {"Copo 200G", "UN", 0.2, "LACT", true},
    {"Bisnaga 1,5KG", "UN", 1.5, "FOOD", true},
    {"Balde 3,6KG", "UN", 3.6, "FOOD", true},
};
// The items using this list end in "/a", so the labels come out as "Congelada KG" or "Defumada
// KG".
const std::vector<PackDef> kSausagePacks = {
    {"Congelad{o} KG", "KG", 1, "CONG", true},
    {"Resfriad{o} Pacote 1KG", "UN", 1, "RESF", true},
    {"CX 5KG", "CX", 5, "CAIX", true},
    {"Defumad{o} KG", "KG", 1, "RESF", true},
};
const std::vector<PackDef> kFrankPacks = {
    {"Granel KG", "KG", 1, "RESF", true},
    {"Pacote 500G", "UN", 0.5, "FATI", true},
    {"Pacote 3KG", "UN", 3, "FOOD", true},
};
// Serves two groups with mixed endings: a salami gives "Fatiado 200G", a mortadella "Fatiada
// 200G".
const std::vector<PackDef> kColdCutPacks = {
    {"Peça KG", "KG", 1, "RESF", true},
    {"Fatiad{o} 200G", "UN", 0.2, "FATI", true},
    {"Fatiad{o} 1KG", "UN", 1, "FOOD", true},
};
// The box label counts pieces but the number is still a weight: 5.6 / 56 = 0.1 per burger.
const std::vector<PackDef> kBurgerPacks = {
    {"CX 56UN", "CX", 5.6, "CAIX", true},
    {"Pacote 672G", "UN", 0.672, "CONG", true},
};
// The box belongs to line FOOD here, as the one in kReadyPacks does, and not to CAIX.
const std::vector<PackDef> kBreadedPacks = {
    {"Pacote 300G", "UN", 0.3, "CONG", true},
    {"CX 2,5KG", "CX", 2.5, "FOOD", true},
};
const std::vector<PackDef> kReadyPacks = {
    {"Embalagem 600G", "UN", 0.6, "CONG", true},
    {"Pacote 1KG", "UN", 1, "CONG", true},
    {"CX 10KG", "CX", 10, "FOOD", false},
};
const std::vector<PackDef> kFishPacks = {
    {"Congelad{o} KG", "KG", 1, "CONG", true},
    {"Congelad{o} Pacote 800G", "UN", 0.8, "CONG", true},
    {"Congelad{o} CX 10KG", "CX", 10, "CAIX", false},
};
// Litres are taken one for one as kilograms: 900ML is 0.9 and 5L is 5. The box of 20 bottles is 20
// x 0.9 = 18.
const std::vector<PackDef> kOilPacks = {
    {"Garrafa 900ML", "UN", 0.9, "MERC", true},
    {"CX 20UN", "CX", 18, "CAIX", true},
    {"Galão 5L", "UN", 5, "FOOD", true},
};
const std::vector<PackDef> kSaucePacks = {
    {"Sachê 340G", "UN", 0.34, "MERC", true},
    {"Bisnaga 1KG", "UN", 1, "FOOD", true},
    {"Balde 3KG", "UN", 3, "FOOD", true},
};
// The box is twelve of the 300G jars: 12 x 0.3 = 3.6.
const std::vector<PackDef> kPreservePacks = {
    {"Vidro 300G", "UN", 0.3, "MERC", true},
    {"Lata 2KG", "UN", 2, "FOOD", true},
    {"CX 12 Vidros", "CX", 3.6, "CAIX", true},
};
// Both packs assume the same weight per piece: 0.8 / 100 and 8 / 1000 are each 0.008.
const std::vector<PackDef> kSupplyPacks = {
    {"Pacote 100UN", "UN", 0.8, "EMBA", true},
    {"CX 1000UN", "CX", 8, "EMBA", true},
};

// Group numbers restart at 1 in each family, so a group is identified only by family and group
// number together. Every item of a group can be paired with every pack of its list: "Cortes
// Traseiros" has 10 items and 4 packs, hence 40 pairs. The two numbers closing a group are a lower
// and a higher bound, in that order. The pack lists must stay above this table, because objects in
// one source file are initialised in the order they are defined.
const std::vector<FamilyDef> kFamilies = {
    {1, "Bovinos", "P", {
        {1, "Cortes Traseiros",
         {"Picanha Bovina/a", "Alcatra Bovina/a", "Contrafilé Bovino/o", "Filé Mignon Bovino/o", "Maminha Bovina/a",
          "Fraldinha Bovina/a", "Coxão Mole Bovino/o", "Coxão Duro Bovino/o", "Patinho Bovino/o", "Lagarto Bovino/o"},
         kMeatPacks, 32, 89},
        {2, "Cortes Dianteiros",
         {"Acém Bovino/o", "Paleta Bovina/a", "Peito Bovino/o", "Músculo Bovino/o", "Cupim Bovino/o",
          "Costela Bovina/a", "Capa de Filé Bovina/a"},
         kMeatPacks, 22, 45},
        {3, "Miúdos Bovinos",
         {"Fígado Bovino/o", "Rabo Bovino/o", "Língua Bovina/a", "Bucho Bovino/o", "Coração Bovino/o"},
         kOffalPacks, 12, 30},
    }},
    {2, "Suínos", "P", {
        {1, "Cortes Suínos",
         {"Lombo Suíno/o", "Pernil Suíno/o", "Costelinha Suína/a", "Bisteca Suína/a", "Panceta Suína/a",
          "Paleta Suína/a", "Filé Mignon Suíno/o", "Copa Lombo Suína/a"},
         kMeatPacks, 16, 38},
        {2, "Defumados",
         {"Bacon em Manta/o", "Bacon em Cubos/o", "Paio/o", "Lombo Canadense/o", "Costelinha Defumada/a"},
         kSmokedPacks, 28, 55},
    }},
    {3, "Aves", "P", {
        {1, "Frango Inteiro", {"Frango Inteiro/o", "Frango Caipira/o", "Galeto/o"}, kPoultryPacks, 9, 19},
        {2, "Cortes de Frango",
         {"Peito de Frango/o", "Coxa e Sobrecoxa de Frango/a", "Filé de Peito de Frango/o", "Asa de Frango/a",
          "Coxinha da Asa/a", "Sassami de Frango/o", "Moela de Frango/a", "Coração de Frango/o"},
         kPoultryPacks, 10, 29},
        {3, "Peru e Chester", {"Peito de Peru/o", "Chester Temperado/o", "Peru Temperado/o"}, kPoultryPacks, 24, 48},
    }},
    {4, "Laticínios", "P", {
        {1, "Queijos",
         {"Queijo Mussarela/o", "Queijo Prato/o", "Queijo Parmesão/o", "Queijo Minas Frescal/o", "Queijo Coalho/o",
          "Queijo Provolone/o", "Queijo Gorgonzola/o", "Queijo Cheddar/o", "Queijo Gouda/o", "Queijo Reino/o"},
         kCheesePacks, 34, 98},
        {2, "Manteigas e Margarinas", {"Manteiga com Sal/a", "Manteiga sem Sal/a", "Margarina Culinária/a"},
         kButterPacks, 14, 52},
        {3, "Iogurtes e Bebidas Lácteas",
         {"Iogurte Natural/o", "Iogurte de Morango/o", "Bebida Láctea de Morango/a", "Coalhada/a"}, kYogurtPacks, 9, 24},
        {4, "Requeijão e Cremes", {"Requeijão Cremoso/o", "Creme de Leite Fresco/o", "Cream Cheese/o"},
         kCreamPacks, 18, 46},
    }},
    {5, "Embutidos", "P", {
        {1, "Linguiças",
         {"Linguiça Toscana/a", "Linguiça Calabresa/a", "Linguiça de Frango/a", "Linguiça Mista/a",
          "Linguiça Cuiabana/a", "Linguiça Apimentada/a"},
         kSausagePacks, 15, 34},
        {2, "Salsichas", {"Salsicha Hot Dog/a", "Salsicha de Frango/a", "Salsicha Viena/a"}, kFrankPacks, 9, 21},
        {3, "Presuntos e Apresuntados",
         {"Presunto Cozido/o", "Apresuntado/o", "Presunto Parma/o", "Peito de Peru Defumado/o"}, kColdCutPacks, 22, 160},
        {4, "Salames e Mortadelas",
         {"Salame Italiano/o", "Salame Milano/o", "Mortadela Tradicional/a", "Mortadela Defumada/a",
          "Mortadela Bologna/a"},
         kColdCutPacks, 12, 85},
    }},
    {6, "Congelados", "P", {
        {1, "Hambúrgueres",
         {"Hambúrguer Bovino/o", "Hambúrguer de Frango/o", "Hambúrguer de Picanha/o", "Hambúrguer Artesanal/o"},
         kBurgerPacks, 18, 42},
        {2, "Empanados",
         {"Empanado de Frango/o", "Nuggets de Frango/o", "Steak de Frango/o", "Iscas de Peixe Empanadas/a"},
         kBreadedPacks, 19, 39},
        {3, "Pratos Prontos e Massas",
         {"Lasanha à Bolonhesa/a", "Lasanha Quatro Queijos/a", "Pão de Queijo/o", "Pizza Mussarela/a"},
         kReadyPacks, 14, 36},
    }},
    {7, "Pescados", "P", {
        {1, "Peixes",
         {"Filé de Tilápia/o", "Filé de Merluza/o", "Salmão em Posta/o", "Filé de Salmão/o", "Cação em Posta/o",
          "Sardinha Inteira/a"},
         kFishPacks, 19, 110},
        {2, "Frutos do Mar",
         {"Camarão Descascado/o", "Camarão Rosa/o", "Lula em Anéis/a", "Mexilhão sem Concha/o", "Polvo/o"},
         kFishPacks, 45, 140},
    }},
    {8, "Mercearia", "P", {
        {1, "Óleos e Azeites", {"Óleo de Soja/o", "Azeite Extravirgem/o", "Óleo de Girassol/o", "Gordura Vegetal/a"},
         kOilPacks, 7, 48},
        {2, "Molhos e Condimentos", {"Molho de Tomate/o", "Maionese/a", "Ketchup/o", "Mostarda/a", "Molho Barbecue/o"},
         kSaucePacks, 8, 26},
        {3, "Conservas", {"Azeitona Verde/a", "Palmito Pupunha/o", "Milho Verde/o", "Ervilha/a", "Pepino em Conserva/o"},
         kPreservePacks, 12, 55},
    }},
    {9, "Embalagens e Insumos", "I", {
        {1, "Embalagens", {"Bandeja de Isopor/a", "Saco a Vácuo/o", "Caixa de Papelão/a", "Filme PVC/o"},
         kSupplyPacks, 6, 20},
    }},
};

// Every code used in the pack lists has its entry here; a pack with a new code needs a new line
// too.
const std::vector<LineDef> kLines = {
    {"RESF", "Resfriados"},        {"CONG", "Congelados"},  {"FATI", "Fatiados e Porcionados"},
    {"CAIX", "Caixaria Atacado"},  {"LACT", "Lácteos Refrigerados"}, {"MERC", "Mercearia"},
    {"FOOD", "Food Service"},      {"EMBA", "Embalagens"},
};

const std::vector<const char*> kBrands = {
    "",              "Serra Azul",   "Vale Verde",     "Campo Belo",  "Bom Sabor",     "Sabor da Fazenda",
    "Nobre Corte",   "Boa Mesa",     "Tradição Mineira", "Estrela do Sul", "Primor",    "Real Sabor",
    "Dona Clara",    "Rancho Alegre", "Pampa Gaúcho",  "Nova Aurora", "Casa Nostra",   "Mar Aberto",
    "Granja Feliz",  "Recanto",      "Boi Nobre",      "Lago Dourado", "Flor de Minas", "Santa Helena",
    "Terra Boa",     "Colina Verde", "Monte Claro",    "Três Rios",   "Bela Vista",    "Porto Real",
};

const std::vector<const char*> kQualifiers = {"", "Premium", "Tradicional", "Especial", "Seleção"};

}  // namespace

// These accessors return references to tables that live as long as the program, so nothing is
// copied. The tables are filled during start-up; do not call the accessors from the initialiser of
// a global object in another source file, which may run earlier.
const std::vector<FamilyDef>& families() { return kFamilies; }
const std::vector<LineDef>& productLines() { return kLines; }
const std::vector<const char*>& brands() { return kBrands; }
const std::vector<const char*>& qualifiers() { return kQualifiers; }

// Cuts at the first slash, so a name must not contain one of its own. Accented letters do no harm,
// since no byte of a multi-byte UTF-8 character equals a slash. Without a slash the whole text is
// the name.
std::string itemName(const char* item) {
    const char* slash = std::strchr(item, '/');
    return slash ? std::string(item, slash) : std::string(item);
}

// Takes the full item text, not the result of itemName, because the ending after the slash is what
// it needs.
std::string packText(const char* item, const char* pack) {
    const char* slash = std::strchr(item, '/');
    // An item without a slash is treated as masculine.
    const std::string ending = slash ? std::string(slash + 1) : "o";
    std::string text(pack);
    // Replaces every marker, searching from the start each time, so an ending must not contain
    // "{o}" itself or the loop would not finish. A label without a marker, such as "Pote 200G",
    // comes back unchanged.
    for (size_t at = text.find("{o}"); at != std::string::npos; at = text.find("{o}"))
        text.replace(at, 3, ending);
    return text;
}

}  // namespace hostdb::demo
