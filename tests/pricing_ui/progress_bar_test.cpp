// The apply's progress bar says which child table it is on.
#include "pricing/ui/ProgressBarProgress.h"

#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

TEST(ProgressBarProgress, NamesTheChildTableAndItsPlaceAmongThem) {
    QProgressBar bar;
    pricing::ui::ProgressBarProgress progress(bar);
    progress.start(10);
    EXPECT_FALSE(bar.isHidden());
    EXPECT_EQ(bar.text(), "1 de 10");
    progress.childTable("10");
    EXPECT_EQ(bar.text(), "Tabela 10 (1 de 10)");
    progress.advance();
    progress.childTable("11");
    progress.advance();
    progress.childTable("14");
    EXPECT_EQ(bar.text(), "Tabela 14 (3 de 10)");
    EXPECT_EQ(bar.value(), 2);
    progress.finish();
    EXPECT_TRUE(bar.isHidden());
}

}  // namespace
