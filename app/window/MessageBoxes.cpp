/*
 * Swaps the message boxes in use through one atomic pointer, where null means the user's own.
 */
#include "MessageBoxes.h"

#include <QMessageBox>
#include <atomic>

namespace quenara {
namespace {

class UserMessageBoxes : public MessageBoxes {
public:
    void answer(QMessageBox& box) const override { box.exec(); }
};

const UserMessageBoxes userBoxes;
std::atomic<const MessageBoxes*> replacement{nullptr};

}  // namespace

const MessageBoxes& MessageBoxes::current() {
    const MessageBoxes* b = replacement.load(std::memory_order_acquire);
    return b ? *b : userBoxes;
}

// Only the address of b is kept, so b must outlive this object; nested scopes must end in reverse
// order.
ScopedMessageBoxes::ScopedMessageBoxes(const MessageBoxes& b) : previous_(replacement.exchange(&b)) {}

ScopedMessageBoxes::~ScopedMessageBoxes() { replacement.store(previous_); }

}  // namespace quenara
