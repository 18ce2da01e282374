/*
 * Decides whether a parameter editor is opened anew or an open one is brought forward. Both create
 * functions work out the stem from the workspace's format set, look it up in the run's map of open
 * editors, and build an editor only when none is found.
 */
#include "ParameterEditors.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "ColumnParameters.h"
#include "FormatRegistry.h"
#include "ParameterEditor.h"
#include "ParameterMembers.h"

namespace quenara {
namespace {

// An editor already open comes to the front: its working copy is not
// rebuilt under it. True when there was one.
bool raiseOpen(const std::string& stem, const ScreenContext& context) {
    auto& open = context.run->parameterEditors;
    auto it = open.find(stem);
    if (it == open.end() || !it->second) return false;
    QWidget* editor = it->second;
    // Inside the main window it is the holding child window that must be restored, activated and
    // raised; an editor without one is raised itself.
    if (auto* holder = qobject_cast<QMdiSubWindow*>(editor->parentWidget())) {
        if (holder->isMinimized()) holder->showNormal();
        if (QMdiArea* area = holder->mdiArea()) area->setActiveSubWindow(holder);
        holder->raise();
    } else {
        editor->raise();
        editor->activateWindow();
    }
    return true;
}

}  // namespace

bool hasParameterEditor(int format, std::string_view set) { return parameterMember(set, format) != nullptr; }

Screen* createParameterEditor(int format, const ScreenContext& context) {
    const std::string& set = context.workspace.formatSet;
    const ParameterMember* member = parameterMember(set, format);
    // The caller cannot tell from nullptr why it got no screen: there is no such member, the
    // editor was already open and has been raised, or opening failed.
    if (!member) return nullptr;
    const FormatEntry* entry = findFormat(set, format);
    if (raiseOpen(entry->stem(), context)) return nullptr;
    return ParameterEditor::open(context, *member, set);
}

Screen* createCorrespondenceEditor(const ScreenContext& context) {
    if (raiseOpen(correspondenceStem(context.workspace.formatSet), context)) return nullptr;
    return ParameterEditor::openCorrespondence(context);
}

}  // namespace quenara
