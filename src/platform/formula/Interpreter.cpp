// The stack machine that runs compiled formulas. Values stay on one stack
// per thread that only grows, so an evaluation allocates nothing unless it
// builds a text.
#include "platform/formula/Coerce.h"
#include "platform/formula/Functions.h"
#include "platform/formula/Numeric.h"
#include "platform/formula/Program.h"

#include <cmath>
#include <vector>

namespace formula {

namespace {

void setResult(Value& out, double r) {
    if (std::isfinite(r))
        out.setNumber(r == 0 ? 0.0 : r);   // no negative zero
    else
        out.setError(ErrorCode::Num);
}

void arithmetic(Op op, double x, double y, Value& out) {
    switch (op) {
    case Op::Add: return setResult(out, numeric::add(x, y));
    case Op::Subtract: return setResult(out, numeric::add(x, -y));
    case Op::Multiply: return setResult(out, x * y);
    case Op::Divide:
        if (y == 0)
            return out.setError(ErrorCode::Div0);
        return setResult(out, x / y);
    case Op::Power:
        out = power(x, y);
        return;
    default: return;
    }
}

// a := a op b for the arithmetic operators, with coercion and errors.
void arithmetic(Op op, Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber())
        return arithmetic(op, a.asNumber(), b.asNumber(), a);
    double x = 0, y = 0;
    ErrorCode e;
    if (!toNumber(a, x, e) || !toNumber(b, y, e))
        return a.setError(e);
    arithmetic(op, x, y, a);
}

void comparison(Op op, Value& a, const Value& b) {
    if (a.isError())
        return a.setFromReference(false);
    if (b.isError())
        return a.setError(b.asError());
    const int c = compareValues(a, b);
    bool r = false;
    switch (op) {
    case Op::Equal: r = c == 0; break;
    case Op::NotEqual: r = c != 0; break;
    case Op::Less: r = c < 0; break;
    case Op::LessEqual: r = c <= 0; break;
    case Op::Greater: r = c > 0; break;
    case Op::GreaterEqual: r = c >= 0; break;
    default: break;
    }
    a = Value::boolean(r);
}

// Texts are limited as in spreadsheet cells; a longer result is #VALUE!.
constexpr size_t longestText = 32767;

void concatenate(Value& a, const Value& b) {
    std::string joined = toText(a);
    joined += toText(b);
    if (joined.size() > longestText)
        return a.setError(ErrorCode::Value);
    a = Value::text(std::move(joined));
}

void unaryNumber(Op op, Value& a) {
    double x = 0;
    ErrorCode e;
    if (!toNumber(a, x, e))
        return a.setError(e);
    setResult(a, op == Op::Negate ? -x : x / 100);
}

}  // namespace

Value run(const Program& program, std::span<const Value> slots) {
    thread_local std::vector<Value> stack;
    if (stack.size() < program.maxStack)
        stack.resize(program.maxStack);
    Value* st = stack.data();
    size_t sp = 0;
    const Instruction* code = program.code.data();
    const size_t n = program.code.size();
    for (size_t pc = 0; pc < n;) {
        const Instruction& in = code[pc++];
        switch (in.op) {
        case Op::Number: st[sp++].setNumber(in.number); break;
        case Op::Text: st[sp++] = program.texts[in.index]; break;
        case Op::Boolean: st[sp++] = Value::boolean(in.index != 0); break;
        case Op::Error: st[sp++] = Value::error(static_cast<ErrorCode>(in.index)); break;
        case Op::Missing: st[sp++] = Value(); break;
        case Op::Load:
            st[sp] = slots[in.index];
            st[sp++].setFromReference(true);
            break;
        case Op::Negate:
        case Op::Percent: unaryNumber(in.op, st[sp - 1]); break;
        case Op::Plus: st[sp - 1].setFromReference(false); break;
        case Op::Add:
        case Op::Subtract:
        case Op::Multiply:
        case Op::Divide:
        case Op::Power:
            arithmetic(in.op, st[sp - 2], st[sp - 1]);
            --sp;
            break;
        case Op::Concat: {
            Value& a = st[sp - 2];
            const Value& b = st[sp - 1];
            if (a.isError())
                a.setFromReference(false);
            else if (b.isError())
                a.setError(b.asError());
            else
                concatenate(a, b);
            --sp;
            break;
        }
        case Op::Equal:
        case Op::NotEqual:
        case Op::Less:
        case Op::LessEqual:
        case Op::Greater:
        case Op::GreaterEqual:
            comparison(in.op, st[sp - 2], st[sp - 1]);
            --sp;
            break;
        case Op::Call: {
            const size_t base = sp - in.count;
            Value r = functions()[in.index].handler(std::span<Value>(st + base, in.count));
            st[base] = std::move(r);
            sp = base + 1;
            break;
        }
        case Op::CallUnknown: {
            const size_t base = sp - in.count;
            st[base] = Value::error(ErrorCode::Name);
            sp = base + 1;
            break;
        }
        case Op::IfFalse: {
            bool condition = false;
            ErrorCode e;
            if (!toBoolean(st[--sp], condition, e)) {
                st[sp++] = Value::error(e);
                pc = in.target;
            } else if (!condition) {
                pc = in.index;
            }
            break;
        }
        case Op::Jump: pc = in.index; break;
        case Op::IfNotError:
            if (!st[sp - 1].isError())
                pc = in.index;
            else
                --sp;
            break;
        }
    }
    Value result = std::move(st[sp - 1]);
    if (result.isEmpty())
        result.setNumber(0);   // a formula showing a blank cell shows 0
    result.setFromReference(false);
    return result;
}

}  // namespace formula
