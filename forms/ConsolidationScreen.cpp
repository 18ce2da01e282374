#include "ConsolidationScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "CompanyLock.h"
#include "Consolidation.h"

namespace quenara {
namespace {

// The consolidation runs on the window's thread, as every operation of the
// program does. After each notice and report of progress the window paints
// again, while what the user types or clicks waits until the run has ended;
// the wait cursor shows meanwhile, except over a message box.
class PaintingNotifier : public Notifier {
public:
    explicit PaintingNotifier(Notifier& shown) : shown_(shown) { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~PaintingNotifier() override { QApplication::restoreOverrideCursor(); }

    void notice(const std::string& text) override {
        shown_.notice(text);
        paint();
    }
    void message(const std::string& text, Icon icon, Title title) override {
        QApplication::restoreOverrideCursor();
        shown_.message(text, icon, title);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    void progress(size_t done, size_t total) override {
        shown_.progress(done, total);
        paint();
    }

private:
    static void paint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
    Notifier& shown_;
};

}  // namespace

ConsolidationScreen::ConsolidationScreen(const ScreenContext& context, Workspace& workspace, QWidget* parent)
    : Screen(context, parent), workspace_(workspace) {
    setObjectName(QStringLiteral("alltracon"));
    setWindowTitle(QStringLiteral("GENERAR ALLTRACON"));

    auto monthList = [this](const char* name, const char* hint) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QString::fromLatin1(name));
        for (const char* month : kMonthNames) combo->addItem(QString::fromUtf8(month));
        combo->setPlaceholderText(QString::fromUtf8(hint));
        combo->setCurrentIndex(-1);
        combo->setMinimumContentsLength(11);
        return combo;
    };
    combo1_ = monthList("Combo1", "Mes inicial");
    combo2_ = monthList("Combo2", "Mes final");
    aceptar_ = new QPushButton(QStringLiteral("Generar"), this);
    aceptar_->setObjectName(QStringLiteral("Aceptar"));
    aceptar_->setDefault(true);
    connect(aceptar_, &QPushButton::clicked, this, [this] { generate(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    layout->addWidget(combo1_);
    layout->addWidget(combo2_);
    layout->addSpacing(6);
    layout->addWidget(aceptar_);
    combo1_->setFocus();
}

bool ConsolidationScreen::escape() {
    closeScreen();
    return true;
}

void ConsolidationScreen::generate() {
    // A list without a choice gives month 0, which the range check refuses.
    const int first = combo1_->currentIndex() + 1;
    const int last = combo2_->currentIndex() + 1;
    setEnabled(false);
    Outcome outcome;
    {
        PaintingNotifier shown(notifier());
        Outcome refusal = Outcome::Stopped;
        const auto lock = holdCompany(workspace_.companyFolder, workspace_.companyCode, shown, &refusal);
        outcome = lock ? consolidate(workspace_, first, last, shown) : refusal;
    }
    setEnabled(true);
    if (outcome == Outcome::Done) closeScreen();
}

}  // namespace quenara
