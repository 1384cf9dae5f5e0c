// TNumEdit wired to its rules: real key and mouse events on a shown window.
#include "common/NumEdit.h"
#include "platform/text/FormatSettings.h"
#include "support/LocaleGuard.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using common::TNumEdit;

namespace {

class NumEditWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window_);
        edit_ = new TNumEdit(&window_);
        other_ = new QLineEdit(&window_);
        layout->addWidget(edit_);
        layout->addWidget(other_);
        window_.resize(240, 90);
        window_.show();
        QApplication::setActiveWindow(&window_);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        other_->setFocus();
        ASSERT_TRUE(other_->hasFocus());
    }

    void enter() {
        edit_->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(edit_->hasFocus());
    }

    testsupport::LocaleGuard locale_{text::FormatSettings::brazilian()};
    QWidget window_;
    TNumEdit* edit_ = nullptr;
    QLineEdit* other_ = nullptr;
};

TEST_F(NumEditWidgetTest, TypedKeysAreFilteredAndLimitedToDecimals) {
    enter();
    edit_->clear();
    QTest::keyClicks(edit_, "1a2 3,4567");
    EXPECT_EQ(edit_->text(), "123,45");
    EXPECT_DOUBLE_EQ(edit_->Value(), 123.45);
}

// A point typed in a Brazilian setting is never lost: "12.5" is 12.5,
// "1.234,5" is 1234.5.
TEST_F(NumEditWidgetTest, ThousandsSeparatorTypedIsReadAsWritten) {
    enter();
    edit_->clear();
    QTest::keyClicks(edit_, "12.5");
    EXPECT_EQ(edit_->text(), "12.5");
    EXPECT_DOUBLE_EQ(edit_->Value(), 12.5);
    edit_->clear();
    QTest::keyClicks(edit_, "1.234,5");
    EXPECT_EQ(edit_->text(), "1.234,5");
    EXPECT_DOUBLE_EQ(edit_->Value(), 1234.5);
    other_->setFocus();
    EXPECT_EQ(edit_->TextoExibido(), "1.234,50");
}

TEST_F(NumEditWidgetTest, SeparatorRefusedWithoutDecimals) {
    edit_->SetDecimals(0);
    enter();
    edit_->clear();
    QTest::keyClicks(edit_, "12,5");
    EXPECT_EQ(edit_->text(), "125");
}

TEST_F(NumEditWidgetTest, MinusTogglesSignAndKeepsCaretAtItsDigit) {
    edit_->SetDecimals(0);
    enter();
    edit_->setText("15");
    edit_->setCursorPosition(1);
    QTest::keyClick(edit_, Qt::Key_Minus);
    EXPECT_EQ(edit_->text(), "-15");
    EXPECT_EQ(edit_->cursorPosition(), 2);
    QTest::keyClick(edit_, Qt::Key_Minus);
    EXPECT_EQ(edit_->text(), "15");
    EXPECT_EQ(edit_->cursorPosition(), 1);
}

TEST_F(NumEditWidgetTest, BackspaceInsideFullDecimalsDropsLastDigitFirst) {
    enter();
    edit_->setText("12,34");
    edit_->setCursorPosition(4);
    QTest::keyClick(edit_, Qt::Key_Backspace);
    EXPECT_EQ(edit_->text(), "12,");
}

TEST_F(NumEditWidgetTest, FocusNormalisesTextAndSelectsAll) {
    edit_->setText("12,5");
    QSignalSpy enteredSpy(edit_, &TNumEdit::entered);
    enter();
    EXPECT_EQ(edit_->text(), "12,50");
    EXPECT_EQ(edit_->selectedText(), "12,50");
    EXPECT_EQ(enteredSpy.count(), 1);
}

TEST_F(NumEditWidgetTest, LeavingKeepsTextAndPaintsFormattedValue) {
    enter();
    edit_->SetValue(1234.5);
    EXPECT_EQ(edit_->text(), "1234,50");
    EXPECT_EQ(edit_->selectedText(), "1234,50");
    edit_->setText("1234,5");
    other_->setFocus();
    EXPECT_EQ(edit_->text(), "1234,5");   // leaving does not rewrite the text
    EXPECT_EQ(edit_->TextoExibido(), "1.234,50");
    const QImage grouped = edit_->grab().toImage();
    edit_->SetShowSeparator(false);
    EXPECT_EQ(edit_->TextoExibido(), "1234,50");
    EXPECT_NE(edit_->grab().toImage(), grouped);   // the painting follows the setting
}

TEST_F(NumEditWidgetTest, PointDecimalLocale) {
    text::FormatSettings point;
    point.decimalSeparator = '.';
    point.thousandSeparator = ',';
    text::setFormatSettings(point);
    enter();
    edit_->clear();
    QTest::keyClicks(edit_, "1234.5");
    EXPECT_EQ(edit_->text(), "1234.5");
    other_->setFocus();
    EXPECT_EQ(edit_->TextoExibido(), "1,234.50");
    edit_->setFocus();
    edit_->clear();
    QTest::keyClicks(edit_, "15,99");   // the comma of a Brazilian habit: 15.99, not 1599
    EXPECT_DOUBLE_EQ(edit_->Value(), 15.99);
}

TEST_F(NumEditWidgetTest, OutOfRangeKeepsFocusUntilCorrected) {
    edit_->SetDecimals(0);
    edit_->SetMinValue(1);
    edit_->SetMaxValue(10);
    QSignalSpy outSpy(edit_, &TNumEdit::outOfRange);
    QSignalSpy exitSpy(edit_, &TNumEdit::exited);
    enter();
    edit_->setText("20");
    other_->setFocus();
    EXPECT_TRUE(edit_->hasFocus());
    EXPECT_EQ(edit_->selectedText(), "20");
    EXPECT_EQ(outSpy.count(), 1);
    EXPECT_EQ(exitSpy.count(), 0);

    QTest::keyClicks(edit_, "7");
    other_->setFocus();
    EXPECT_TRUE(other_->hasFocus());
    EXPECT_EQ(outSpy.count(), 1);
    EXPECT_EQ(exitSpy.count(), 1);
}

TEST_F(NumEditWidgetTest, NoRangeLeavesFreely) {
    QSignalSpy exitSpy(edit_, &TNumEdit::exited);
    enter();
    edit_->setText("-99999");
    other_->setFocus();
    EXPECT_TRUE(other_->hasFocus());
    EXPECT_EQ(exitSpy.count(), 1);
}

TEST_F(NumEditWidgetTest, ClickThatEntersSelectsAll) {
    edit_->SetValue(42);
    QTest::mouseClick(edit_, Qt::LeftButton, {}, QPoint(5, edit_->height() / 2));
    ASSERT_TRUE(edit_->hasFocus());
    EXPECT_EQ(edit_->selectedText(), "42,00");
    // A click inside the focused control just places the caret.
    QTest::mouseClick(edit_, Qt::LeftButton, {}, QPoint(5, edit_->height() / 2));
    EXPECT_TRUE(edit_->selectedText().isEmpty());
}

TEST_F(NumEditWidgetTest, KeyPressHookMayReplaceOrCancel) {
    edit_->SetDecimals(0);
    edit_->OnKeyPress = [](QChar& key) {
        if (key == u'x')
            key = u'9';
        else if (key == u'5')
            key = QChar();
    };
    enter();
    edit_->clear();
    QTest::keyClicks(edit_, "1x5");
    EXPECT_EQ(edit_->text(), "19");
}

TEST_F(NumEditWidgetTest, CopyInsideFullDecimalsLeavesTextAlone) {
    enter();
    edit_->setText("12,34");
    edit_->setCursorPosition(4);
    QTest::keyClick(edit_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(edit_->text(), "12,34");
}

TEST_F(NumEditWidgetTest, TypingStopsAtVisibleWidth) {
    edit_->SetDecimals(0);
    enter();
    edit_->clear();
    QTest::keyClicks(edit_, QString(200, u'8'));
    EXPECT_GT(edit_->text().size(), 3);
    EXPECT_LT(edit_->text().size(), 200);
}

}  // namespace
