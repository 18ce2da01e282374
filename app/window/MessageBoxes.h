#pragma once
// How the window program waits on a message box it has built, behind an
// interface as the file system and the clock are: the program runs the box
// until the user closes it; a test puts another in its place that reads the
// box and answers it itself (a question by clicking one of its buttons; none
// clicked is "No").
class QMessageBox;

namespace quenara {

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void answer(QMessageBox& box) const = 0;

    // The one in use: the user's, unless a ScopedMessageBoxes has put
    // another in its place.
    static const MessageBoxes& current();
};

// Puts other message boxes in the user's place while it lives.
class ScopedMessageBoxes {
public:
    explicit ScopedMessageBoxes(const MessageBoxes& replacement);
    ~ScopedMessageBoxes();
    ScopedMessageBoxes(const ScopedMessageBoxes&) = delete;
    ScopedMessageBoxes& operator=(const ScopedMessageBoxes&) = delete;

private:
    const MessageBoxes* previous_;
};

}  // namespace quenara
