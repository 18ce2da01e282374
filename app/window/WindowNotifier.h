#pragma once
// The window program's notifier: message boxes with their icon and title,
// and one-second notices that do not block the work. It may be called from a
// generator running off the window's thread: a message is then shown by the
// window's thread and the generator waits until it is closed; notices and
// progress are passed on without waiting. A box is answered by the message
// boxes in use (MessageBoxes.h).
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "Notifier.h"

class QMessageBox;

namespace quenara {

class WindowNotifier : public Notifier {
public:
    explicit WindowNotifier(QWidget* window = nullptr);
    ~WindowNotifier() override;

    // The main window, over which boxes and notices appear.
    void setWindow(QWidget* window) { window_ = window; }

    void notice(const std::string& text) override;
    void message(const std::string& text, Icon icon, Title title = Title::MainCaption) override;
    void progress(size_t done, size_t total) override;
    // A box with "Sí" and "No", "No" the default.
    bool ask(const std::string& question) override;

    // A run in progress follows the notices and the progress (called on the
    // window's thread).
    struct RunObserver {
        std::function<void(const QString& text)> notice;
        std::function<void(size_t done, size_t total)> progress;
    };
    void setRunObserver(RunObserver observer) { observer_ = std::move(observer); }

    // Once the program is ending nothing more is shown.
    void stopShowing() { stopped_ = true; }

    static constexpr int kNoticeMillis = 1000;

private:
    bool onWindowThread() const;
    void showNotice(const QString& text);
    void showMessage(const QString& text, Icon icon, Title title);
    bool showQuestion(const QString& text);
    // The box's parent, its title and the width its text runs in.
    void build(QMessageBox& box, const QString& text, Title title) const;
    QWidget* boxParent() const;
    void passProgress();

    QPointer<QWidget> window_;
    std::unique_ptr<QObject> context_;  // lives on the window's thread
    RunObserver observer_;
    std::atomic<size_t> done_{0}, total_{0};
    std::atomic<bool> progressPending_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<int64_t> lastProgress_{0};
};

}  // namespace quenara
