#include "WindowNotifier.h"

#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "Texts.h"

namespace quenara {

void WindowNotifier::notice(const std::string& text) {
    auto* label = new QLabel(QString::fromStdString(text), parent_, Qt::ToolTip);
    label->setAttribute(Qt::WA_DeleteOnClose);
    label->setMargin(12);
    label->adjustSize();
    if (parent_) label->move(parent_->geometry().center() - label->rect().center());
    label->show();
    QTimer::singleShot(1000, label, &QLabel::close);
}

void WindowNotifier::message(const std::string& text, Icon icon, Title title) {
    QMessageBox box(parent_);
    box.setWindowTitle(QString::fromUtf8(title == Title::Application ? texts::kApplicationTitle : texts::kMainCaption));
    box.setText(QString::fromStdString(text));
    box.setIcon(icon == Icon::Information ? QMessageBox::Information
                : icon == Icon::Stop      ? QMessageBox::Critical
                                          : QMessageBox::NoIcon);
    box.exec();
}

}  // namespace quenara
