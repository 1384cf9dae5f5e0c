#pragma once
// The filter a user types into a column's filter cell.
//
//   text            rows whose shown text contains it, ignoring case and accents
//   number          numeric columns: the value shown at the column's decimals
//                   equals it; text columns: contains, as above
//   =n <>n <n <=n >n >=n
//                   numeric comparison (numbers in the locale's notation)
//
// Empty (or blank) text sets no filter. A null number passes no comparison.
#include <QString>
#include <QVariant>

#include <optional>

namespace pricing::ui {

class ColumnFilter {
public:
    ColumnFilter() = default;
    // `decimals`: the display decimals of the column (-1: unformatted).
    static ColumnFilter parse(const QString& text, int decimals = -1);

    bool active() const { return kind_ != Kind::None; }
    const QString& text() const { return text_; }

    // `value`: the cell's value (a number for numeric columns, invalid for
    // null); `shown`: its display text.
    bool matches(const QVariant& value, const QString& shown) const;

private:
    double asShown(double v) const;

    enum class Kind { None, Contains, Compare };
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

    Kind kind_ = Kind::None;
    Op op_ = Op::Eq;
    bool plainNumber_ = false;   // typed without an operator
    double number_ = 0;
    int decimals_ = -1;
    QString text_;
    QString folded_;
};

// Lower case without accents, for comparisons that ignore both.
QString foldForSearch(const QString& s);

}  // namespace pricing::ui
