#pragma once
// Progress of a long pricing operation, counted in steps (one per child table
// repriced). The screen shows it in its progress bar, the CLI prints it.
#include <string>

namespace pricing {

class Progress {
public:
    virtual ~Progress() = default;
    // The command's checks and its confirmation are behind it: the work
    // starts now and the user waits until the command returns (the screen
    // shows its wait cursor from here, never over a question).
    virtual void working() {}
    // Shows the display with `max` steps, at position 0.
    virtual void start(int max) = 0;
    // The child table the next step works on, by its number.
    virtual void childTable(const std::string& numeroTabela) { (void)numeroTabela; }
    // One more step done.
    virtual void advance() = 0;
    // Sets the display to its maximum and hides it.
    virtual void finish() = 0;
};

// For operations that show no progress.
class NoProgress final : public Progress {
public:
    void start(int) override {}
    void advance() override {}
    void finish() override {}
};

}  // namespace pricing
