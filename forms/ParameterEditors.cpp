#include "ParameterEditors.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "ParameterEditor.h"
#include "ParameterMembers.h"

namespace quenara {

namespace {

const ParameterMember* memberIn(const Workspace& ws, int format) {
    if (ws.formatSet.empty()) return parameterMember(format);
    const FormatEntry* e = findFormat(ws.formatSet, format);
    return e ? &e->editor : nullptr;
}

}  // namespace

bool hasParameterEditor(int format) { return parameterMember(format) != nullptr; }

bool hasParameterEditor(int format, const Workspace& ws) { return memberIn(ws, format) != nullptr; }

Screen* createParameterEditor(int format, const ScreenContext& context) {
    const ParameterMember* member = memberIn(context.workspace, format);
    if (!member) return nullptr;
    // An editor already open comes to the front: its working copy is not
    // rebuilt under it.
    auto& open = context.run->parameterEditors;
    if (auto it = open.find(format); it != open.end() && it->second) {
        QWidget* editor = it->second;
        if (auto* holder = qobject_cast<QMdiSubWindow*>(editor->parentWidget())) {
            if (holder->isMinimized()) holder->showNormal();
            if (QMdiArea* area = holder->mdiArea()) area->setActiveSubWindow(holder);
            holder->raise();
        } else {
            editor->raise();
            editor->activateWindow();
        }
        return nullptr;
    }
    return ParameterEditor::open(context, *member);
}

}  // namespace quenara
