#pragma once
// The progress of a screen command shown in one of its progress bars: from
// working() on, the wait cursor and a repainted window (the question just
// answered no longer drawn over it); the bar shown at the start of the
// child tables, advanced and painted at each step (the window keeps
// painting while the work holds the event loop), hidden at the end. Its
// text says which child table it is on: "Tabela 10 (3 de 10)".
#include "common/FormControls.h"
#include "pricing/Progress.h"

#include <optional>

class QProgressBar;

namespace pricing::ui {

class ProgressBarProgress final : public Progress {
public:
    explicit ProgressBarProgress(QProgressBar& bar) : bar_(bar) {}
    void working() override;
    void start(int max) override;
    void childTable(const std::string& numeroTabela) override;
    void advance() override;
    void finish() override;

    // One command of the screen: what working() began (the wait cursor, the
    // bar) ends with it, however it ends, before its error is shown.
    class Command {
    public:
        explicit Command(ProgressBarProgress& progress) : progress_(progress) {}
        ~Command() { progress_.idle(); }
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;
    private:
        ProgressBarProgress& progress_;
    };

private:
    void idle();
    void paintNow();
    void showText();
    QProgressBar& bar_;
    std::optional<common::WaitCursor> wait_;
    std::string numeroTabela_;
};

}  // namespace pricing::ui
