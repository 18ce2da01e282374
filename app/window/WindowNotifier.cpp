#include "WindowNotifier.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include "MessageBoxes.h"
#include "Texts.h"

namespace quenara {

WindowNotifier::WindowNotifier(QWidget* window) : window_(window), context_(std::make_unique<QObject>()) {}

WindowNotifier::~WindowNotifier() = default;

bool WindowNotifier::onWindowThread() const { return QThread::currentThread() == context_->thread(); }

void WindowNotifier::notice(const std::string& text) {
    const QString t = QString::fromStdString(escapeControls(text));
    if (onWindowThread()) showNotice(t);
    else
        QMetaObject::invokeMethod(
            context_.get(), [this, t] { showNotice(t); }, Qt::QueuedConnection);
}

void WindowNotifier::message(const std::string& text, Icon icon, Title title) {
    const QString t = QString::fromStdString(escapeControls(text));
    if (onWindowThread()) showMessage(t, icon, title);
    else
        QMetaObject::invokeMethod(
            context_.get(), [this, t, icon, title] { showMessage(t, icon, title); }, Qt::BlockingQueuedConnection);
}

void WindowNotifier::progress(size_t done, size_t total) {
    done_ = done;
    total_ = total;
    if (onWindowThread()) {
        passProgress();
        return;
    }
    // At most one pending update, and not more often than the eye follows.
    using namespace std::chrono;
    const int64_t now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    if (now - lastProgress_ < 100 && done != total) return;
    if (progressPending_.exchange(true)) return;
    lastProgress_ = now;
    QMetaObject::invokeMethod(
        context_.get(), [this] { passProgress(); }, Qt::QueuedConnection);
}

void WindowNotifier::passProgress() {
    progressPending_ = false;
    if (observer_.progress) observer_.progress(done_, total_);
}

void WindowNotifier::showNotice(const QString& text) {
    if (stopped_) return;
    if (observer_.notice) observer_.notice(text);
    auto* label = new QLabel(text, nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    label->setObjectName(QStringLiteral("notice"));
    label->setAttribute(Qt::WA_DeleteOnClose);
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setMargin(10);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setAutoFillBackground(true);
    label->adjustSize();
    // Top right of the main window's work area, where it hides nothing the
    // user is answering.
    QRect area;
    if (window_ && window_->isVisible()) {
        QWidget* central = window_;
        if (auto* c = window_->findChild<QWidget*>(QStringLiteral("area"))) central = c;
        area = QRect(central->mapToGlobal(QPoint(0, 0)), central->size());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    label->move(area.right() - label->width() - 16, area.top() + 16);
    label->show();
    QTimer::singleShot(kNoticeMillis, label, &QLabel::close);
}

QWidget* WindowNotifier::boxParent() const {
    QWidget* parent = QApplication::activeModalWidget();
    return parent ? parent : window_.data();
}

void WindowNotifier::showMessage(const QString& text, Icon icon, Title title) {
    if (stopped_) return;
    QMessageBox box(boxParent());
    box.setIcon(icon == Icon::Information ? QMessageBox::Information
                : icon == Icon::Stop      ? QMessageBox::Critical
                                          : QMessageBox::NoIcon);
    build(box, text, title);
    box.setStandardButtons(QMessageBox::Ok);
    MessageBoxes::current().answer(box);
}

bool WindowNotifier::ask(const std::string& question) {
    const QString t = QString::fromStdString(escapeControls(question));
    if (onWindowThread()) return showQuestion(t);
    bool answer = false;
    QMetaObject::invokeMethod(
        context_.get(), [this, t, &answer] { answer = showQuestion(t); }, Qt::BlockingQueuedConnection);
    return answer;
}

bool WindowNotifier::showQuestion(const QString& text) {
    if (stopped_) return false;
    QMessageBox box(boxParent());
    box.setIcon(QMessageBox::Question);
    build(box, text, Title::MainCaption);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    MessageBoxes::current().answer(box);
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

void WindowNotifier::build(QMessageBox& box, const QString& text, Title title) const {
    box.setWindowTitle(QString::fromUtf8(title == Title::Application ? texts::kApplicationTitle : texts::kMainCaption));
    box.setText(text);
    // Wide enough that the window manager shows the whole caption, which is
    // longer than most messages.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) * 5 / 4 + 120;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    // Each line of a message is as wide as it runs, as far as the screen
    // allows, rather than wrapped to the box's usual narrow width: a long
    // path reads on one line. The box is never wider than its own limit for
    // the screen, so the text takes what the icon and margins leave of that.
    // (Control characters of the text are shown escaped; the program's own
    // line breaks are line separators.)
    static const QRegularExpression breaks(QStringLiteral("[\n\u2028]"));
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QWidget* parent = box.parentWidget();
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!label || !screen) return;
    int widest = 0;
    for (const QString& line : text.split(breaks))
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    const int across = screen->availableGeometry().width();
    const int boxLimit = across <= 1024 ? across : std::min(across - 480, 1000);
    const QMargins margins = box.layout()->contentsMargins();
    const auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    const int room = boxLimit - margins.left() - margins.right() - (icon ? icon->sizeHint().width() : 0) - 40;
    label->setMinimumWidth(std::min(widest + 2, room));
}

}  // namespace quenara
