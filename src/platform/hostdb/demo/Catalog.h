#pragma once
// What a food distributor sells: families and groups of materials, the base
// items of each group and the packagings they are sold in, product lines,
// brands. The demo generator makes materials and products from it.
#include <string>
#include <vector>

namespace hostdb::demo {

struct PackDef {
    const char* text;     // appended to the item name; "{o}" takes the item's gender ending
    const char* unit;     // "KG", "UN", "CX"
    double kilos;         // weight of one unit sold (1 for "KG")
    const char* line;     // CODIGO_LINHA of the product
    bool principal;       // false: a secondary code of the same goods
};

struct GroupDef {
    int code;
    const char* name;
    std::vector<const char*> items;   // "Picanha Bovina/a": name and gender ending
    std::vector<PackDef> packs;
    double minPricePerKilo, maxPricePerKilo;
};

struct FamilyDef {
    int code;
    const char* name;
    const char* materialType;   // "P" goods for sale, "I" supplies
    std::vector<GroupDef> groups;
};

struct LineDef {
    const char* code;
    const char* description;
};

const std::vector<FamilyDef>& families();
const std::vector<LineDef>& productLines();
// Brands and qualifiers that multiply the base items into a large catalogue;
// the first of each is empty (the plain item).
const std::vector<const char*>& brands();
const std::vector<const char*>& qualifiers();

// "Picanha Bovina/a" + "Resfriad{o} KG" -> "Picanha Bovina Resfriada KG"
std::string itemName(const char* item);
std::string packText(const char* item, const char* pack);

}  // namespace hostdb::demo
