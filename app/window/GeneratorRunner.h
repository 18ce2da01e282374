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
    std::atomic<bool> busy_{false};
    bool refusing_ = false;
};

// Puts another generator in the place of the program's for every run of a
// format while it lives, as a test file system or clock is put in place of
// the system's: tests see what a run does around its generator.
class ScopedGenerator {
public:
    explicit ScopedGenerator(GeneratorRunner::Generator replacement);
    ~ScopedGenerator();
    ScopedGenerator(const ScopedGenerator&) = delete;
    ScopedGenerator& operator=(const ScopedGenerator&) = delete;

private:
    GeneratorRunner::Generator replacement_;
    const GeneratorRunner::Generator* previous_;
};

}  // namespace quenara
