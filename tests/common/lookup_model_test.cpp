// The in-memory result under the lookup list, checked by Qt's model tester
// through a reading, a reset and a close.
#include "common/LookupResultModel.h"
#include "platform/text/FormatSettings.h"
#include "support/LocaleGuard.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

using common::LookupResultModel;

TEST(LookupResultModelTest, PassesTheModelTesterAndShowsValuesAsText) {
    testsupport::LocaleGuard locale(text::FormatSettings::brazilian());
    LookupResultModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setResult({{"ROWID", "Código", "Descrição"},
                     {{db::Value::text("AAA"), db::Value::integer(10), db::Value::text("CD Campinas")},
                      {db::Value::text("AAB"), db::Value::number(2.5), db::Value()}}});
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("Código"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "2,5");
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), "");
    EXPECT_TRUE(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_EQ(model.value(0, 1), db::Value::integer(10));
    EXPECT_TRUE(model.value(5, 1).isNull());
    model.setResult({{"A"}, {{db::Value::integer(1)}}});
    EXPECT_EQ(model.columnCount(), 1);
    model.close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}
