#pragma once
// Everything one pricing screen owns that its logic works on: the connection,
// the messages interface, the screen state and inputs, the worksheet, the
// grid's view of it, and the screen's statements. The screen and the CLI each
// build one and call the pricing functions with it.
#include "data/Messages.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "pricing/ScreenState.h"
#include "pricing/worksheet/Worksheet.h"
#include "pricing/worksheet/WorksheetView.h"

namespace pricing {

class DecisaoLimites;

class PricingContext {
public:
    // Installs MemPlanilhaBeforePost on the worksheet and the whole-worksheet
    // view until setView names another.
    PricingContext(db::Connection& connection, data::Messages& messages);
    PricingContext(const PricingContext&) = delete;
    PricingContext& operator=(const PricingContext&) = delete;

    db::Connection& connection;
    data::Messages& messages;
    ScreenState state;
    ScreenInputs inputs;
    Worksheet MemPlanilha;
    // Answers the confirmation of an application when selected rows lie
    // outside ScreenInputs::limites (see limits/ConfirmacaoLimites.h); none:
    // the plain question. Must outlive its use here.
    DecisaoLimites* decisaoLimites = nullptr;

    // The reference table's own row when it follows a base table (see
    // selection/ReferenceTable.h); read when child tables are written.
    db::Statement Q_TabelaPreco;
    // The worksheet statement (see load/WorksheetStatement.h).
    db::Statement MainTable;

    WorksheetView& view() { return *view_; }
    // The grid's view; nullptr goes back to the whole worksheet in load order.
    // The view must outlive its use here.
    void setView(WorksheetView* view) { view_ = view ? view : &defaultView_; }
    WholeWorksheetView& defaultView() { return defaultView_; }

private:
    WholeWorksheetView defaultView_;
    WorksheetView* view_;
};

}  // namespace pricing
