// precificacao export: loads the worksheet as the pricing screen does and
// writes the workbook that the screen's export writes, from the same grid.
#include "CliConnection.h"
#include "CliPricing.h"
#include "Command.h"

#include "data/export/GridExport.h"
#include "pricing/PricingContext.h"
#include "pricing/ui/PlanilhaExportSource.h"
#include "pricing/ui/grid/BandedGrid.h"
#include "pricing/ui/grid/GroupingProxyModel.h"
#include "pricing/ui/planilha/PlanilhaLayout.h"
#include "pricing/ui/planilha/PlanilhaView.h"
#include "pricing/worksheet/WorksheetModel.h"

#include <QApplication>

#include <iostream>
#include <memory>

namespace {

// The file "chosen" is the one given with --out.
class NamedFile : public data::ExportFileChooser {
public:
    explicit NamedFile(std::string name) : name_(std::move(name)) {}
    std::string chooseSaveFile(const data::SaveFileDialogOptions&) override { return name_; }
private:
    std::string name_;
};

// The grid needs an application object; without a display it runs on the
// offscreen platform, which draws nothing.
std::unique_ptr<QApplication> headlessApplication() {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "precificacao";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

int runExport(const cli::Args& args) {
    cli::Options options(args, {"settings", "warehouse", "table", "months", "base", "out", "grouping"}, {});
    if (!options.positional().empty())
        throw cli::UsageError("unexpected argument '" + options.positional()[0] + "'");
    const cli::WorksheetLoadOptions load = cli::parseWorksheetLoad(options);
    const double grouping = options.number("grouping", 0);
    if (grouping != 0 && grouping != 1)
        throw cli::UsageError("--grouping takes 0 (family/group) or 1 (line)");
    const std::string out = options.required("out");

    auto app = headlessApplication();
    data::TGlobal_Library& library = cli::connect(load.settings);
    // Replacing an existing file is answered Yes: the user named it on the
    // command line.
    cli::PricingMessages messages(/*confirm=*/true, /*yesOption=*/false);
    pricing::PricingContext ctx(library.DBXConnection, messages);

    pricing::WorksheetModel model(ctx);
    pricing::ui::GroupingProxyModel proxy;
    proxy.setSourceModel(&model);
    pricing::ui::BandedGrid grid;
    pricing::ui::configurePlanilhaGrid(grid);
    grid.setModel(&proxy);
    pricing::ui::PlanilhaView view(ctx.MemPlanilha, grid, proxy, [](pricing::ScreenInput) {});
    ctx.setView(&view);
    view.setGrouping(grouping == 0 ? pricing::Grouping::FamiliaGrupo : pricing::Grouping::Linha);

    int status = 1;
    if (cli::loadWorksheet(ctx, load)) {
        // The screen's export: the same extension check, writer and messages.
        pricing::ui::PlanilhaExportSource source(ctx.MemPlanilha, grid, proxy);
        NamedFile file(out);
        data::ExportaGridExcel(source, file, messages);
        status = 0;
    }
    ctx.setView(nullptr);
    return status;
}

}  // namespace

PREC_COMMAND("export",
             "export --settings FILE --warehouse W --table N [--months M] [--base B] [--grouping 0|1] --out FILE.xls",
             runExport);
