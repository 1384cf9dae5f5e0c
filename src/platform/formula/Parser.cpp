// Recursive descent over the spreadsheet operator levels, lowest first:
//   comparison  = concat { ("=" | "<>" | "<" | "<=" | ">" | ">=") concat }
//   concat      = additive { "&" additive }
//   additive    = term { ("+" | "-") term }
//   term        = power { ("*" | "/") power }
//   power       = postfix { "^" postfix }          (left-associative)
//   postfix     = unary { "%" }
//   unary       = { "+" | "-" } primary            (so -2^2 is 4)
//   primary     = number | text | TRUE | FALSE | error | name | cell
//               | "(" comparison ")" | function "(" [ arguments ] ")"
// Code is emitted while parsing, operands before their operators.
#include "platform/formula/Functions.h"
#include "platform/formula/Lexer.h"
#include "platform/formula/Program.h"

#include <algorithm>
#include <strings.h>

namespace formula {

namespace {

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool sameReference(const Reference& a, const Reference& b) {
    if (a.isCell() != b.isCell())
        return false;
    if (a.isCell())
        return a.column == b.column && a.row == b.row && sameText(a.sheet, b.sheet);
    return sameText(a.name, b.name);
}

std::string plural(int n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

class Parser {
public:
    explicit Parser(std::string_view source) : source_(source), lexer_(source) {}

    Program run() {
        advance();
        // A leading "=" is how formulas are usually written; it is not part of the expression.
        if (token_.kind == TokenKind::Equal)
            advance();
        if (token_.kind == TokenKind::End)
            lexer_.fail("fórmula vazia", token_.offset);
        comparison();
        if (token_.kind != TokenKind::End)
            unexpected();
        program_.maxStack = deepestStack();
        program_.slotCount = program_.references.size();
        return std::move(program_);
    }

private:
    void advance() { token_ = lexer_.next(); }
    [[noreturn]] void unexpected() {
        if (token_.kind == TokenKind::End)
            lexer_.fail("a fórmula termina antes do esperado", token_.offset);
        lexer_.fail(describeToken(token_, source_) + " inesperado", token_.offset);
    }

    size_t emit(Op op, std::uint32_t index = 0, std::uint16_t count = 0, double number = 0) {
        Instruction in{op};
        in.index = index;
        in.count = count;
        in.number = number;
        program_.code.push_back(in);
        return program_.code.size() - 1;
    }
    std::uint32_t here() const { return static_cast<std::uint32_t>(program_.code.size()); }

    void enter(size_t offset) {
        if (++nesting_ > Formula::maxNesting)
            lexer_.fail("fórmula com mais de " + std::to_string(Formula::maxNesting) + " níveis de parênteses e funções", offset);
    }
    void leave() { --nesting_; }

    void comparison() {
        concat();
        while (true) {
            Op op;
            switch (token_.kind) {
            case TokenKind::Equal: op = Op::Equal; break;
            case TokenKind::NotEqual: op = Op::NotEqual; break;
            case TokenKind::Less: op = Op::Less; break;
            case TokenKind::LessEqual: op = Op::LessEqual; break;
            case TokenKind::Greater: op = Op::Greater; break;
            case TokenKind::GreaterEqual: op = Op::GreaterEqual; break;
            default: return;
            }
            advance();
            concat();
            emit(op);
        }
    }

    void concat() {
        additive();
        while (token_.kind == TokenKind::Ampersand) {
            advance();
            additive();
            emit(Op::Concat);
        }
    }

    void additive() {
        term();
        while (token_.kind == TokenKind::Plus || token_.kind == TokenKind::Minus) {
            const Op op = token_.kind == TokenKind::Plus ? Op::Add : Op::Subtract;
            advance();
            term();
            emit(op);
        }
    }

    void term() {
        power();
        while (token_.kind == TokenKind::Star || token_.kind == TokenKind::Slash) {
            const Op op = token_.kind == TokenKind::Star ? Op::Multiply : Op::Divide;
            advance();
            power();
            emit(op);
        }
    }

    void power() {
        postfix();
        while (token_.kind == TokenKind::Caret) {
            advance();
            postfix();
            emit(Op::Power);
        }
    }

    void postfix() {
        unary();
        while (token_.kind == TokenKind::Percent) {
            advance();
            emit(Op::Percent);
        }
    }

    void unary() {
        // Signs are gathered without recursion, so a long run of them cannot
        // exhaust the stack.
        const size_t firstSign = signs_.size();
        while (token_.kind == TokenKind::Plus || token_.kind == TokenKind::Minus) {
            signs_.push_back(token_.kind == TokenKind::Minus ? Op::Negate : Op::Plus);
            advance();
        }
        primary();
        while (signs_.size() > firstSign) {
            emit(signs_.back());
            signs_.pop_back();
        }
    }

    void primary() {
        switch (token_.kind) {
        case TokenKind::Number:
            emit(Op::Number, 0, 0, token_.number);
            break;
        case TokenKind::Text:
            program_.texts.push_back(Value::text(token_.text));
            emit(Op::Text, static_cast<std::uint32_t>(program_.texts.size() - 1));
            break;
        case TokenKind::Boolean:
            emit(Op::Boolean, token_.number != 0 ? 1 : 0);
            break;
        case TokenKind::Error:
            emit(Op::Error, static_cast<std::uint32_t>(token_.error));
            break;
        case TokenKind::Name: {
            Reference r;
            r.name = token_.text;
            emit(Op::Load, slotOf(std::move(r)));
            break;
        }
        case TokenKind::Cell: {
            Reference r;
            r.sheet = token_.text;
            r.column = token_.column;
            r.row = token_.row;
            emit(Op::Load, slotOf(std::move(r)));
            break;
        }
        case TokenKind::LeftParen: {
            enter(token_.offset);
            const size_t open = token_.offset;
            advance();
            comparison();
            if (token_.kind != TokenKind::RightParen) {
                if (token_.kind == TokenKind::End)
                    lexer_.fail("falta ')' para o '(' da posição " + std::to_string(open + 1), token_.offset);
                unexpected();
            }
            leave();
            break;
        }
        case TokenKind::Function:
            call();
            return;   // call() consumed its ')'
        default:
            unexpected();
        }
        advance();
    }

    std::uint32_t slotOf(Reference r) {
        auto& refs = program_.references;
        for (size_t i = 0; i < refs.size(); ++i)
            if (sameReference(refs[i], r))
                return static_cast<std::uint32_t>(i);
        refs.push_back(std::move(r));
        return static_cast<std::uint32_t>(refs.size() - 1);
    }

    void call() {
        const std::string name = token_.text;
        const size_t nameOffset = token_.offset;
        const int index = findFunction(name);
        const FunctionInfo* info = index >= 0 ? &functions()[index] : nullptr;
        const std::string_view shownName = info ? info->name : std::string_view(name);
        const bool isIf = info && info->name == "IF";
        const bool isIfError = info && info->name == "IFERROR";
        enter(nameOffset);
        advance();   // the name
        advance();   // '('
        size_t branch = 0, skip = 0;
        int count = 0;
        if (token_.kind == TokenKind::RightParen) {
            advance();
        } else {
            while (true) {
                if (count == maxArguments)
                    lexer_.fail(std::string(shownName) + " tem mais de " + std::to_string(maxArguments) + " argumentos",
                                token_.offset);
                if (token_.kind == TokenKind::Comma || token_.kind == TokenKind::RightParen)
                    emit(Op::Missing);
                else
                    comparison();
                ++count;
                if (isIf && count == 1) {
                    branch = emit(Op::IfFalse);
                } else if (isIf && count == 2) {
                    skip = emit(Op::Jump);
                    program_.code[branch].index = here();
                } else if (isIfError && count == 1) {
                    branch = emit(Op::IfNotError);
                }
                if (token_.kind == TokenKind::Comma) {
                    advance();
                    continue;
                }
                if (token_.kind == TokenKind::RightParen) {
                    advance();
                    break;
                }
                if (token_.kind == TokenKind::End)
                    lexer_.fail("falta ')' depois dos argumentos de " + std::string(shownName), token_.offset);
                unexpected();
            }
        }
        leave();
        if (info && (count < info->minArgs || count > info->maxArgs))
            lexer_.fail(arityMessage(*info, count), nameOffset);
        if (isIf) {
            if (count == 2)
                emit(Op::Boolean, 0);   // IF without an else gives FALSE
            program_.code[skip].index = here();
            program_.code[branch].target = here();
        } else if (isIfError) {
            program_.code[branch].index = here();
        } else if (info) {
            emit(Op::Call, static_cast<std::uint32_t>(index), static_cast<std::uint16_t>(count));
        } else {
            program_.unknownFunctions.push_back(name);
            emit(Op::CallUnknown, 0, static_cast<std::uint16_t>(count));
        }
    }

    static std::string arityMessage(const FunctionInfo& f, int given) {
        std::string n(f.name);
        if (f.minArgs == f.maxArgs)
            return n + " recebe " + plural(f.minArgs, "argumento") + ", não " + std::to_string(given);
        if (f.maxArgs >= maxArguments)
            return n + " recebe pelo menos " + plural(f.minArgs, "argumento") + ", não " + std::to_string(given);
        return n + " recebe de " + std::to_string(f.minArgs) + " a " + std::to_string(f.maxArgs) + " argumentos, não " +
               std::to_string(given);
    }

    // An upper bound of the evaluation stack: the code read straight through
    // counts both branches of an IF, which only overestimates.
    size_t deepestStack() const {
        long depth = 0, deepest = 0;
        for (const Instruction& in : program_.code) {
            switch (in.op) {
            case Op::Number: case Op::Text: case Op::Boolean: case Op::Error: case Op::Missing: case Op::Load:
                ++depth;
                break;
            case Op::Negate: case Op::Plus: case Op::Percent: case Op::Jump:
                break;
            case Op::Call: case Op::CallUnknown:
                depth += 1 - static_cast<long>(in.count);
                break;
            case Op::IfFalse: case Op::IfNotError:
                --depth;
                break;
            default:   // binary operators
                --depth;
                break;
            }
            deepest = std::max(deepest, depth);
        }
        return static_cast<size_t>(deepest) + 1;
    }

    std::string_view source_;
    Lexer lexer_;
    Token token_;
    Program program_;
    std::vector<Op> signs_;
    int nesting_ = 0;
};

}  // namespace

Program parse(std::string_view text) {
    size_t characters = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++characters;
    if (characters > Formula::maxLength)
        throw SyntaxError("fórmula com mais de " + std::to_string(Formula::maxLength) + " caracteres",
                          static_cast<int>(Formula::maxLength) + 1);
    Program p = Parser(text).run();
    p.text = std::string(text);
    return p;
}

}  // namespace formula
