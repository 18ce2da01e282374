#pragma once
// Runs a format's generator off the window's thread, under a modal progress
// window that keeps every other input out until the run ends: to the user a
// generator still runs to its end before the next choice is handled, and the
// window keeps painting meanwhile.
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>

#include "Notifier.h"
#include "WindowNotifier.h"
#include "Workspace.h"

namespace quenara {

class GeneratorRunner {
public:
    using Generator = std::function<Outcome(int format, const Workspace& ws, Notifier& notifier)>;

    GeneratorRunner(QWidget* window, const Workspace& workspace, WindowNotifier& notifier);

    // Tests put a generator of their own in place of the program's.
    void setGenerator(Generator generator) { generator_ = std::move(generator); }

    // Runs `format` to its end; messages of the run are shown on the way.
    Outcome run(int format);
    // Runs other work on a format the same way (the check before
    // submission), under the progress window's `label`.
    Outcome run(int format, const Generator& work, const QString& label);
    bool busy() const { return busy_; }
    // Once the program is ending no run starts.
    void refuseRuns() { refusing_ = true; }

private:
    QPointer<QWidget> window_;
    const Workspace& workspace_;
    WindowNotifier& notifier_;
    Generator generator_;
    std::atomic<bool> busy_{false};
    bool refusing_ = false;
};

}  // namespace quenara
