#pragma once
// The batch program's notifier: one line per message box or notice, its
// control characters written out so that it stays one line.
#include <ostream>

#include "Notifier.h"

namespace quenara {

class CliNotifier : public Notifier {
public:
    explicit CliNotifier(std::ostream& out) : out_(out) {}
    void notice(const std::string& text) override { out_ << "aviso: " << escapeControls(text) << '\n' << std::flush; }
    void message(const std::string& text, Icon icon, Title) override {
        const char* prefix = icon == Icon::Information ? "info: " : icon == Icon::Stop ? "alto: " : "mensaje: ";
        out_ << prefix << escapeControls(text) << '\n' << std::flush;
    }

private:
    std::ostream& out_;
};

}  // namespace quenara
