#include "pricing/ui/grid/ColumnFilter.h"

#include "platform/text/Numbers.h"

#include <cmath>

namespace pricing::ui {

namespace {

std::optional<double> parseTyped(const QString& s) { return text::parseTypedNumber(s.toStdString()); }

bool isNumeric(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

}  // namespace

QString foldForSearch(const QString& s) {
    const QString decomposed = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c.toLower());
    return out;
}

ColumnFilter ColumnFilter::parse(const QString& typed, int decimals) {
    ColumnFilter f;
    f.text_ = typed;
    f.decimals_ = decimals;
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return f;

    struct Prefix { const char* text; Op op; };
    static const Prefix prefixes[] = {{"<>", Op::Ne}, {"<=", Op::Le}, {">=", Op::Ge},
                                      {"=", Op::Eq},  {"<", Op::Lt},  {">", Op::Gt}};
    for (const Prefix& p : prefixes) {
        const QString op = QString::fromLatin1(p.text);
        if (t.startsWith(op)) {
            if (auto n = parseTyped(t.mid(op.size()))) {
                f.kind_ = Kind::Compare;
                f.op_ = p.op;
                f.number_ = *n;
                return f;
            }
            break;
        }
    }
    if (auto n = parseTyped(t)) {
        f.plainNumber_ = true;
        f.number_ = *n;
    }
    f.kind_ = Kind::Contains;
    f.folded_ = foldForSearch(t);
    return f;
}

// Values compare as the column shows them: rounded to its decimals.
double ColumnFilter::asShown(double v) const {
    if (decimals_ < 0)
        return v;
    const double scale = std::pow(10.0, decimals_);
    return std::nearbyint(v * scale) / scale;
}

bool ColumnFilter::matches(const QVariant& value, const QString& shown) const {
    switch (kind_) {
    case Kind::None:
        return true;
    case Kind::Contains:
        if (plainNumber_ && isNumeric(value))
            return asShown(value.toDouble()) == asShown(number_);
        return foldForSearch(shown).contains(folded_);
    case Kind::Compare: {
        if (!value.isValid() || value.isNull())
            return false;
        const std::optional<double> read =
            isNumeric(value) ? std::optional<double>(value.toDouble()) : parseTyped(shown);
        if (!read)
            return false;
        const double v = asShown(*read);
        const double n = asShown(number_);
        switch (op_) {
        case Op::Eq: return v == n;
        case Op::Ne: return v != n;
        case Op::Lt: return v < n;
        case Op::Le: return v <= n;
        case Op::Gt: return v > n;
        case Op::Ge: return v >= n;
        }
    }
    }
    return false;
}

}  // namespace pricing::ui
