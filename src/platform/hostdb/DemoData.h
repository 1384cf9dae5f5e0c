#pragma once
// The demo database: a consistent food distributor with companies,
// warehouses, materials, products, price tables with child tables and
// grandchildren carrying formulas, stock, in-transit, costs, purchases,
// requisitions, a year of invoices, sales parameters, users and the role.
// Deterministic for a seed.
#include <functional>
#include <string>

namespace hostdb {

enum class DemoScale { Small, Medium, Large };

struct DemoOptions {
    DemoScale scale = DemoScale::Small;
    unsigned seed = 1;
    // Called with a short line now and then on long work.
    std::function<void(const std::string&)> progress;
};

struct DemoSettings {
    std::string folder;
    std::string serverName;          // the settings' SERVER NAME when the database is
                                     // elsewhere (a server's URI); empty: the folder
    std::string user, password;
    std::string rolePassword;
    double defaultCompany = 1;
    // Written into the folder by writeSettingsFiles:
    std::string settingsFile;        // "precificacao.ini": the host's connection settings
                                     // text (SERVER NAME, USER NAME, PASSWORD, DEFAULT COMPANY)
    std::string moduleSettingsFile;  // "modulo.conf": the module's own setting
                                     // "ROLE PASSWORD=...", readable by its owner only
};

// (Re)writes both settings files of `settings` into settings.folder and fills
// their paths in.
void writeSettingsFiles(DemoSettings& settings);

// Builds the database in `folder` (which must not hold one yet) and writes
// the settings files into it. Nothing half-created is left
// behind on failure.
DemoSettings createDemoDatabase(const std::string& folder, const DemoOptions& options);

}  // namespace hostdb
