#pragma once
// Messages for tests: records every message and answers confirmations from a
// script (Yes by default).
#include "data/Messages.h"

#include <deque>
#include <string>
#include <vector>

namespace testsupport {

struct ShownMessage {
    data::MessageKind kind;
    std::string text;
    std::string title;
};

class ScriptedMessages : public data::Messages {
public:
    bool present(data::MessageKind kind, const std::string& text, const std::string& title) override {
        shown.push_back({kind, text, title});
        if (kind != data::MessageKind::Confirmation)
            return true;
        if (answers.empty())
            return defaultAnswer;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    // The texts shown of one kind, in order.
    std::vector<std::string> texts(data::MessageKind kind) const {
        std::vector<std::string> out;
        for (const auto& m : shown)
            if (m.kind == kind)
                out.push_back(m.text);
        return out;
    }
    std::vector<ShownMessage> shown;
    std::deque<bool> answers;   // answers to the next confirmations
    bool defaultAnswer = true;
};

}  // namespace testsupport
