/*
 * Quotes and upper-cases each part of a dotted name, and builds the server's message for an
 * unknown identifier from it.
 */
#include "platform/dialect/DialectError.h"

#include "platform/text/Numbers.h"

namespace dialect {

std::string quotedParts(const std::string& dotted) {
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t dot = dotted.find('.', start);
        // Without a further dot the count is huge, and substr cuts it to the rest.
        out += '"' + text::upper(dotted.substr(start, dot - start)) + '"';
        if (dot == std::string::npos)
            break;
        out += '.';
        start = dot + 1;
    }
    return out;
}

std::string invalidIdentifier(const std::string& name) {
    return "ORA-00904: " + quotedParts(name) + ": invalid identifier";
}

}  // namespace dialect
