#include "data/Messages.h"

namespace data {

namespace {
thread_local BeforeMessages* innermost = nullptr;
}

BeforeMessages::BeforeMessages(std::function<void()> action) : action_(std::move(action)), outer_(innermost) {
    innermost = this;
}

BeforeMessages::~BeforeMessages() { innermost = outer_; }

bool Messages::show(MessageKind kind, const std::string& text, const std::string& title) {
    for (BeforeMessages* scope = innermost; scope; scope = scope->outer_)
        scope->action_();
    return present(kind, text, title);
}

}  // namespace data
