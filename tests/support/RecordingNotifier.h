#pragma once
// A notifier that keeps what the user would have been told, for tests.
// kind: "aviso" (transient notice), "info", "alto" (stop) or "mensaje" (no icon).
#include <string>
#include <vector>

#include "Notifier.h"

namespace quenara::test {

struct RecordingNotifier : Notifier {
    struct Entry {
        std::string kind;
        std::string text;
        Title title = Title::MainCaption;
    };
    std::vector<Entry> entries;

    void notice(const std::string& text) override { entries.push_back({"aviso", text, Title::MainCaption}); }
    void message(const std::string& text, Icon icon, Title title) override {
        const char* kind = icon == Icon::Information ? "info" : icon == Icon::Stop ? "alto" : "mensaje";
        entries.push_back({kind, text, title});
    }

    // The entries of one kind, in order.
    std::vector<Entry> of(const std::string& kind) const {
        std::vector<Entry> out;
        for (const auto& e : entries)
            if (e.kind == kind) out.push_back(e);
        return out;
    }
    void clear() { entries.clear(); }
};

}  // namespace quenara::test
