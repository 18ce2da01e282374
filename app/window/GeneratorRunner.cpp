#include "GeneratorRunner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>
#include <atomic>
#include <exception>
#include <string>

#include "CompanyLock.h"
#include "Generators.h"

namespace quenara {
namespace {

// The progress window: the latest notice of the run and, where the run
// reports it, the rows done. It has no buttons and no close box.
class ProgressWindow : public QDialog {
public:
    ProgressWindow(QWidget* parent, const QString& title, const QString& text)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
        setObjectName(QStringLiteral("progress"));
        setWindowTitle(title);
        setWindowModality(Qt::ApplicationModal);
        label_ = new QLabel(text, this);
        label_->setObjectName(QStringLiteral("progressText"));
        label_->setMinimumWidth(360);
        rows_ = new QLabel(this);
        rows_->setObjectName(QStringLiteral("progressRows"));
        bar_ = new QProgressBar(this);
        // An empty range makes the bar show activity without a position, until a total is
        // reported.
        bar_->setRange(0, 0);
        bar_->setTextVisible(false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(18, 16, 18, 16);
        layout->addWidget(label_);
        layout->addWidget(bar_);
        layout->addWidget(rows_);
    }
    void setText(const QString& text) { label_->setText(text); }
    void setProgress(size_t done, size_t total) {
        const QLocale en(QLocale::English);
        if (total > 0) {
            bar_->setRange(0, 1000);
            // Scaled to thousandths, since row counts may exceed the bar's int range: 250 of 2000
            // gives 125. A count past the total is held at 1000.
            bar_->setValue(static_cast<int>(std::min<size_t>(done, total) * 1000 / total));
            rows_->setText(
                QStringLiteral("%1 de %2 registros")
                    .arg(en.toString(static_cast<qulonglong>(done)), en.toString(static_cast<qulonglong>(total))));
        } else {
            rows_->setText(QStringLiteral("%1 registros").arg(en.toString(static_cast<qulonglong>(done))));
        }
    }

protected:
    void reject() override {}  // Esc does not hide the run
    void closeEvent(QCloseEvent* e) override { e->ignore(); }

private:
    QLabel* label_;
    QLabel* rows_;
    QProgressBar* bar_;
};

// The generator in place of the program's, while a ScopedGenerator lives.
std::atomic<const GeneratorRunner::Generator*> replacement{nullptr};

}  // namespace

GeneratorRunner::GeneratorRunner(QWidget* window, const Workspace& workspace, WindowNotifier& notifier)
    : window_(window), workspace_(workspace), notifier_(notifier) {}

Outcome GeneratorRunner::run(int format) {
    const Generator* other = replacement.load(std::memory_order_acquire);
    return run(format, other ? *other : Generator(generate), QStringLiteral("Formato %1 ...").arg(format));
}

ScopedGenerator::ScopedGenerator(GeneratorRunner::Generator g)
    : replacement_(std::move(g)), previous_(replacement.exchange(&replacement_)) {}

ScopedGenerator::~ScopedGenerator() { replacement.store(previous_); }

Outcome GeneratorRunner::run(int format, const Generator& work, const QString& label) {
    if (refusing_ || busy_.exchange(true)) return Outcome::Stopped;
    auto* progress = new ProgressWindow(window_, QString::fromUtf8("Quenara"), label);
    progress->show();
    notifier_.setRunObserver({[progress](const QString& text) { progress->setText(text); },
                              [progress](size_t done, size_t total) { progress->setProgress(done, total); }});

    Outcome outcome = Outcome::Failed;
    std::string failure;
    const Generator generator = work;
    QThread* worker = QThread::create([&] {
        try {
            // The company is the run's until it ends; the wait for another
            // run is spent here, under the progress window.
            Outcome refusal = Outcome::Stopped;
            const auto lock = holdCompany(workspace_.companyFolder, workspace_.companyCode, notifier_, &refusal);
            outcome = lock ? generator(format, workspace_, notifier_) : refusal;
        } catch (const std::exception& e) { failure = e.what(); } catch (...) {
            failure = "error desconocido";
        }
    });
    worker->setObjectName(QStringLiteral("generator"));
    // The finished signal wakes the loop below.
    QObject::connect(
        worker, &QThread::finished, progress, [] {}, Qt::QueuedConnection);
    worker->start();
    // The run's messages are shown from here; user input reaches only them,
    // since the progress window is modal.
    while (!worker->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    worker->wait();
    delete worker;
    // Updates still queued by the run find no observer.
    notifier_.setRunObserver({});
    QCoreApplication::processEvents();
    delete progress;

    if (!failure.empty()) {
        notifier_.message("El Formato " + std::to_string(format) + " no se pudo generar: " + failure, Icon::Stop);
        outcome = Outcome::Failed;
    }
    busy_ = false;
    return outcome;
}

}  // namespace quenara
