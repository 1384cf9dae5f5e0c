#pragma once
// Modal messages reach the user through this one interface: the screens
// show message boxes, the CLI prints them and answers from its options, and
// tests script the answers.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace data {

enum class MessageKind {
    Warning,        // warning icon, button OK
    Information,    // information icon, button OK
    Confirmation,   // question, buttons Yes and No; only Yes goes on
    Error,          // error icon, button OK
};

class Messages {
public:
    virtual ~Messages() = default;
    // Shows one modal message; `title` empty means the application's title.
    // Returns true when the user answered Yes (Confirmation) or OK. Runs the
    // actions of the BeforeMessages scopes of this thread first.
    bool show(MessageKind kind, const std::string& text, const std::string& title = {});

    void warning(const std::string& text, const std::string& title = {}) { show(MessageKind::Warning, text, title); }
    void information(const std::string& text, const std::string& title = {}) { show(MessageKind::Information, text, title); }
    void error(const std::string& text, const std::string& title = {}) { show(MessageKind::Error, text, title); }
    bool confirm(const std::string& text, const std::string& title = {}) { return show(MessageKind::Confirmation, text, title); }

protected:
    // How the implementation shows the message (see show).
    virtual bool present(MessageKind kind, const std::string& text, const std::string& title) = 0;
};

// While it lives, `action` runs on this thread before any message is shown,
// whichever Messages shows it (innermost scope first): an operation lets go
// of what it holds on the database, a commit group's locks, before the user
// reads. An exception from `action` reaches the caller of show instead of
// the message.
class BeforeMessages {
public:
    explicit BeforeMessages(std::function<void()> action);
    ~BeforeMessages();
    BeforeMessages(const BeforeMessages&) = delete;
    BeforeMessages& operator=(const BeforeMessages&) = delete;

private:
    friend class Messages;
    std::function<void()> action_;
    BeforeMessages* outer_;
};

// Keeps the messages shown through it until `release` shows them, in order,
// through `target`: for work that must not leave a user's message waiting
// while it holds the server's write lock. A confirmation needs its answer at
// once and goes to `target` straight away.
class HeldMessages final : public Messages {
public:
    explicit HeldMessages(Messages& target) : target_(target) {}
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    // Shows the kept messages and forgets them.
    void release() {
        std::vector<Held> held;
        held.swap(held_);
        for (const Held& m : held)
            target_.show(m.kind, m.text, m.title);
    }

protected:
    bool present(MessageKind kind, const std::string& text, const std::string& title) override {
        if (kind == MessageKind::Confirmation)
            return target_.show(kind, text, title);
        held_.push_back({kind, text, title});
        return true;
    }

private:
    struct Held {
        MessageKind kind;
        std::string text, title;
    };
    Messages& target_;
    std::vector<Held> held_;
};

// A user error of a command: the message was already decided by the logic and
// must be shown to the user as an error box by the general error display.
class UserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace data
