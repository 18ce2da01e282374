#pragma once
// The window program's notifier: message boxes with their icon and title,
// and one-second notices that do not block the work.
#include <QPointer>
#include <QWidget>

#include "Notifier.h"

namespace quenara {

class WindowNotifier : public Notifier {
public:
    explicit WindowNotifier(QWidget* parent) : parent_(parent) {}
    void notice(const std::string& text) override;
    void message(const std::string& text, Icon icon, Title title) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace quenara
