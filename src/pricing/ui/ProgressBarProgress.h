#pragma once
// The child-table progress shown in the screen's ProgressBar1: shown at the
// start, advanced and painted at each step (the window keeps painting while
// the work holds the event loop), hidden at the end. Its text says which
// child table it is on: "Tabela 10 (3 de 10)".
#include "pricing/Progress.h"

class QProgressBar;

namespace pricing::ui {

class ProgressBarProgress final : public Progress {
public:
    explicit ProgressBarProgress(QProgressBar& bar) : bar_(bar) {}
    void start(int max) override;
    void childTable(const std::string& numeroTabela) override;
    void advance() override;
    void finish() override;

private:
    void paintNow();
    void showText();
    QProgressBar& bar_;
    std::string numeroTabela_;
};

}  // namespace pricing::ui
